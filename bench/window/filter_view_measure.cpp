// Measures the filtered list the user sees: 100,000 result rows in 超级列表框1's model, and
// the time from a quick filter (or the custom filter's start word) to a filtered view that
// is ready to paint, with the view attached as in the window. Prints the median of several
// builds per rule.
//
//   filter_view_measure [--rows N] [--repeats K]

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "results/filter_rule.h"
#include "shell/results_view/filter_proxy_model.h"
#include "shell/results_view/results_model.h"

using namespace tarnelo;

namespace {

int argumentValue(const QStringList& arguments, const QString& name, int fallback) {
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Rows in the states the filters look for; every tenth row is a failure row.
ResultRow sampleRow(int index) {
    static const char* const kStates[][3] = {
        {"【杭州市】快件已从杭州转运中心发往北京转运中心", "运输中", "未签收"},
        {"【北京市】已签收，签收人：本人签收，感谢使用", "已签收", "已签收"},
        {"【北京市】派件员：李四 电话：13800000000 正在为您派件", "派件中", "未签收"},
        {"【北京市】由于收件人电话无人接听，签收失败", "疑难件", "未签收"},
        {"【成都市】四川成都公司已收件，快件已发出", "已揽收", "未签收"},
    };
    ResultRow row;
    const std::string seq = std::to_string(index + 1);
    const std::string number = "YT" + std::to_string(4600000000000LL + index * 7919LL);
    if (index % 10 == 9) {
        row.cells = {seq, number, "", "", kFailureRecord, kFailureState, kFailureRemark};
        return row;
    }
    const auto& state = kStates[index % 5];
    row.cells = {seq, number, "2024-05-02 09:15:00", "圆通速递", state[0], state[1], state[2]};
    return row;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const int rowCount = argumentValue(arguments, QStringLiteral("--rows"), 100000);
    const int repeats = argumentValue(arguments, QStringLiteral("--repeats"), 5);

    ResultsModel rows;
    for (int i = 0; i < rowCount; ++i) {
        rows.appendRow(sampleRow(i));
    }
    FilterProxyModel filtered(&rows);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&filtered);
    view.resize(983, 551);
    view.show();
    QApplication::processEvents();

    struct Named {
        const char* name;
        FilterRule rule;
    };
    std::vector<Named> rules;
    const char* const kNames[] = {"", "只显示已签收", "只显示签收", "只显示派件中",
                                  "只显示所有未签收"};
    for (int button = 1; button < kQuickFilterButtonCount; ++button) {
        rules.push_back({kNames[button], *quickFilterRule(static_cast<QuickFilterButton>(button))});
    }
    rules.push_back({"自定义筛选 已发出", customFilterRule(std::string(kCustomFilterStartWord))});

    std::printf("filtered view over %d rows, median of %d builds\n", rowCount, repeats);
    for (const Named& named : rules) {
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r) {
            QElapsedTimer clock;
            clock.start();
            filtered.setRule(named.rule);
            view.repaint();
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("  %-20s %7d rows pass  %8.1f ms\n", named.name, filtered.rowCount(),
                    times[times.size() / 2]);
    }
    return 0;
}
