#pragma once
// The label column (标签) of both results lists: the other cells of a number's line (a name,
// an order number), right after 运单号. It shows while the list has labels, unless the user
// unticked "标签" in the column headers' context menu; both lists share its width.

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QTreeView;

namespace tarnelo {

class ResultsModel;

class LabelColumn : public QObject {
    Q_OBJECT

public:
    // The lists show `model` (the filtered one through its proxy); all outlive this object.
    LabelColumn(QTreeView* fullList, QTreeView* filteredList, ResultsModel* model,
                QObject* parent = nullptr);

    bool hiddenByUser() const { return hiddenByUser_; }
    void setHiddenByUser(bool hidden);
    int width() const { return width_; }
    void setWidth(int width);
    // Whether the lists show the column now.
    bool shown() const { return shown_; }
    // The column headers' context menu and its checkable item "标签".
    QMenu* headerMenu() const { return headerMenu_; }
    QAction* toggleAction() const { return toggle_; }

signals:
    // The user hid or showed the column, or gave it a new width: worth keeping.
    void changed();
    // The column came or went, or took another width: the columns beside it follow.
    void layoutChanged();

private:
    void attach(QTreeView* list);
    void showHeaderMenu(QTreeView* list, const QPoint& position);
    void sectionResized(QTreeView* list, int logical, int newSize);
    // Shows or hides the column as the labels and the user's choice say.
    void update();

    QTreeView* fullList_;
    QTreeView* filteredList_;
    ResultsModel* model_;
    QMenu* headerMenu_ = nullptr;
    QAction* toggle_ = nullptr;
    bool hiddenByUser_ = false;
    bool shown_ = false;
    int width_;
    bool resizing_ = false;  // our own resize of the sections, not the user's
};

}  // namespace tarnelo
