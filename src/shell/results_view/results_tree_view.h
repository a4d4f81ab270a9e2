#pragma once
// The results lists' view: Qt's tree view whose scroll bars are marked opaque. The style
// fills every pixel of them, so a scroll bar that changes is repainted alone, not with the
// skinned background behind it.

#include <QTreeView>

namespace tarnelo {

class ResultsTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit ResultsTreeView(QWidget* parent = nullptr);
};

}  // namespace tarnelo
