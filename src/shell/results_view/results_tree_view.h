#pragma once
// The results lists' view. During a run rows are appended below the ones in sight many
// times a second; Qt's tree view lays its items out again after each and repaints its whole
// viewport (over the skinned background, as its base is translucent) although nothing in
// sight changed. This view keeps the layout and the scroll bar up to date but leaves the
// viewport alone when every row added since the last layout lies below the visible ones,
// and repaints only the new rows when they are appended in sight.
// Its header, scroll bars and their holders are repainted only when what they show has
// changed: on every layout Qt's view sets the scroll bars' steps again and re-stacks their
// holders, and each such call repaints them (and the skinned background behind them), the
// same values or not.

#include <QTreeView>
#include <vector>

namespace tarnelo {

class HeldRepaints;

class ResultsTreeView : public QTreeView {
    Q_OBJECT

public:
    // The scroll bars are marked opaque: the style fills every pixel of them, so a scroll
    // bar that changes is repainted alone, not with the skinned background behind it.
    explicit ResultsTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    void reset() override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // Holds back the repaints of both scroll bars and their holders in `held`.
    void holdScrollBars(HeldRepaints& held);
    // Whether a row inserted at `row` (at the top level) lies below the viewport.
    bool belowViewport(int row) const;
    void rememberRowHeight();

    bool hiddenAppend_ = false;   // rows were appended below the visible ones
    int visibleAppendFrom_ = -1;  // the first of the rows appended in sight, if any
    bool fullRepaint_ = false;    // anything else changed since the last layout
    int rowHeight_ = 0;           // as of the last layout
    std::vector<QMetaObject::Connection> modelConnections_;
};

}  // namespace tarnelo
