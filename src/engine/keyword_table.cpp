/*
 * Maps an event's record text to a state word and a remark word by scanning a fixed keyword table
 * in order, returning the verdict of the first keyword the text contains.
 */
#include "engine/keyword_table.h"

#include <array>

#include "net/text.h"

namespace tarnelo {
namespace {

struct KeywordRule {
    std::string_view keyword;
    KeywordVerdict verdict;
};

// The remark for every rule except the delivery rule, which is the only one with signedFor set.
constexpr std::string_view kNotSigned = "未签收";

// Order matters: the first keyword found decides ("站点" before "已到达",
// "配送员" before "完成配送").
constexpr std::array<KeywordRule, 23> kKeywordTable = {{
    {"已打包", {"已打包", kNotSigned}},       {"已拆包", {"已拆包", kNotSigned}},
    {"已发出", {"已发出", kNotSigned}},       {"站点", {"运输中", kNotSigned}},
    {"指定", {"派件中", kNotSigned}},         {"签收失败", {"签收失败", kNotSigned}},
    {"疑难件", {"疑难件", kNotSigned}},       {"扫描", {"正在扫描", kNotSigned}},
    {"已到达", {"已到达", kNotSigned}},       {"已收入", {"已收入", kNotSigned}},
    {"已揽收", {"已揽收", kNotSigned}},       {"完成分捡", {"完成分捡", kNotSigned}},
    {"离开", {"运输中", kNotSigned}},         {"配送员", {"派件中", kNotSigned}},
    {"完成配送", {"已签收", "已签收", true}}, {"装袋", {"装袋中", kNotSigned}},
    {"发件", {"已发往", kNotSigned}},         {"装车", {"运输中", kNotSigned}},
    {"到件", {"已到件", kNotSigned}},         {"运往", {"运输中", kNotSigned}},
    {"上车", {"已上车", kNotSigned}},         {"下车", {"已下车", kNotSigned}},
    {"正转运", {"运输中", kNotSigned}},
}};

}  // namespace

std::optional<KeywordVerdict> classifyEventText(std::string_view text) {
    // A linear scan of all 23 rules with first match deciding: a text holding both "扫描" and "已到达"
    // gets the "正在扫描" verdict, because that rule comes earlier.
    for (const KeywordRule& rule : kKeywordTable) {
        if (containsText(text, rule.keyword)) {
            return rule.verdict;
        }
    }
    // Returns nullopt rather than an empty verdict, so callers can tell "no keyword" apart from a
    // match.
    return std::nullopt;
}

}  // namespace tarnelo
