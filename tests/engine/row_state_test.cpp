#include "engine/row_state.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarnelo {
namespace {

// Colours of columns 0-6 as one letter each: b blue, r red, v violet, . none.
std::string colourLetters(const ResultRow& row) {
    std::string letters;
    for (const auto& colour : row.colours) {
        if (!colour) {
            letters += '.';
        } else if (*colour == kColourSigned) {
            letters += 'b';
        } else if (*colour == kColourDelivering) {
            letters += 'r';
        } else if (*colour == kColourPickedUp) {
            letters += 'v';
        } else {
            letters += '?';
        }
    }
    return letters;
}

struct StateCase {
    std::string_view record;
    std::string_view state;
    std::string_view remark;
    std::string_view colours;
    std::size_t reminders;
};

class RowStateTest : public testing::TestWithParam<StateCase> {};

// The fixed tests and the keyword table give each record text one state, remark,
// colouring and number of reminders, whatever else the row holds.
TEST_P(RowStateTest, ClassifiesRecordText) {
    const StateCase& c = GetParam();
    SCOPED_TRACE(std::string(c.record));
    ResultRow row;
    row.cells[kColumnNumber] = "YT1234567890";
    row.cells[kColumnRecord] = std::string(c.record);
    applyRowStateTests(row, EventMatch{"2024-05-01", "08:30:00", std::string(c.record)},
                       "圆通速递");

    EXPECT_EQ(row.cells[kColumnState], c.state);
    EXPECT_EQ(row.cells[kColumnRemark], c.remark);
    EXPECT_EQ(colourLetters(row), c.colours);
    EXPECT_EQ(row.reminders.size(), c.reminders);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RowStateTest,
    testing::Values(
        // Keyword order: 站点 (4) beats 已到达 (9), on the whole text, past an ASCII comma too.
        StateCase{"快件已到达【杭州西湖站点】", "运输中", "未签收", ".......", 0},
        StateCase{"快件已到达杭州中转部,即将送往北京站点", "运输中", "未签收", ".......", 0},
        StateCase{"快件已到达杭州中转部", "已到达", "未签收", ".......", 0},
        // 配送员 (14) beats 完成配送 (15); out for delivery, so red and reminded.
        StateCase{"配送员王五已完成配送", "派件中", "未签收", "rrrrrr.", 1},
        // 完成配送 alone marks the row delivered, and the signed test leaves it so.
        StateCase{"您的快件已完成配送", "已签收", "已签收", "bbbbbbb", 0},
        // Out for delivery: one reminder, however many of 派件 and 派送 the record holds.
        StateCase{"快递员正在派件", "派件中", "未签收", "rrrrrr.", 1},
        StateCase{"快件正在派件，派送员：李四", "派送中", "未签收", "rrrrrr.", 1},
        StateCase{"快件已到达北京，派送员：李四", "派送中", "未签收", "rrrrrr.", 1},
        // Found by the keyword table (指定), still out for delivery: red and reminded.
        StateCase{"快件已放至指定地点，请及时取件", "派件中", "未签收", "rrrrrr.", 1},
        // A delivery followed by signing: signed, blue, no reminder.
        StateCase{"派送员已投递并签收", "已签收", "已签收", "bbbbbbb", 0},
        // 发往 stops test b, nothing else applies.
        StateCase{"快件已从杭州发往北京", "运输中", "未签收", ".......", 0},
        StateCase{"快件已从杭州发往北京，已签收", "已签收", "已签收", "bbbbbbb", 0},
        // Signed in several wordings.
        StateCase{"已签收，本人签收", "已签收", "已签收", "bbbbbbb", 0},
        StateCase{"已由前台代签收", "已签收", "已签收", "bbbbbbb", 0},
        StateCase{"已放入速递易", "已签收", "已签收", "bbbbbbb", 0},
        StateCase{"快件已拍照签收", "已签收", "已签收", "bbbbbbb", 0},
        // A failed signing is never signed, though it holds 由 and 签收, or even 已签收.
        StateCase{"由于收件人地址不详，签收失败", "签收失败", "未签收", ".......", 0},
        StateCase{"快件失败签收，请联系快递员", "签收失败", "未签收", ".......", 0},
        StateCase{"签收失败，原因：收件人称已签收过其他包裹，拒收", "签收失败", "未签收", ".......",
                  0},
        StateCase{"失败签收：收件人已签收其他快件，派件员将再次派件", "派件中", "未签收", "rrrrrr.",
                  1},
        // Picked up.
        StateCase{"快递员已收件", "已收件", "未签收", "vvvvvv.", 0},
        StateCase{"顺丰速运 已揽收", "已揽收", "未签收", "vvvvvv.", 0},
        // Held at the depot overrides a signing, and so does its colour.
        StateCase{"快件在驿站滞留，已由本人签收", "留仓", "未签收", ".......", 0},
        StateCase{"快件留仓", "留仓", "未签收", ".......", 0},
        // Nothing places it: empty state, the remark is always written.
        StateCase{"包裹正在处理中", "", "未签收", ".......", 0},
        StateCase{"", "", "未签收", ".......", 0}));

// The reminder names the carrier without blanks and the number exactly as typed.
TEST(ReminderTextTest, NamesCarrierWithoutBlanksAndNumberAsTyped) {
    const EventMatch last{"2024-05-01", "08:30:00", "快件正在派件"};
    const std::string expected =
        "快递名称：中通快递   快递单号： 7531 \r\n2024-05-01 08:30:00  快件正在派件\r\n";
    EXPECT_EQ(reminderText(" 中通 快递\u3000", " 7531 ", last), expected);

    ResultRow row;
    row.cells[kColumnNumber] = " 7531 ";
    applyRowStateTests(row, last, " 中通 快递\u3000");
    ASSERT_EQ(row.reminders.size(), 1u);
    EXPECT_EQ(row.reminders[0], expected);
}

// An unknown carrier leaves the name part empty.
TEST(ReminderTextTest, UnknownCarrierLeavesNameEmpty) {
    EXPECT_EQ(reminderText("", "123", EventMatch{"d", "t", "派送中"}),
              "快递名称：   快递单号：123\r\nd t  派送中\r\n");
}

}  // namespace
}  // namespace tarnelo
