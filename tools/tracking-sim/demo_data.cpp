/*
 * Builds the fake tracking service's answers from a waybill number alone. drawShipment seeds a
 * splitmix64 stream with an FNV-1a hash of the number and draws every choice in a fixed order, and
 * fill puts the drawn places, courier, phone and plate into template texts. demoCarrierFor takes
 * the carrier from the number's shape when it has one and from the draw otherwise; demoEvents and
 * demoHugeEvents turn the same Shipment into dated events. No state is kept between calls, so
 * repeated calls with one number agree.
 */
#include "demo_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace tarnelo::sim {
namespace {

// Carrier codes paired with display names; drawShipment indexes into it and demoCarrierName
// searches it by code.
const std::vector<Carrier> kCarriers = {
    {"yuantong", "圆通速递"},
    {"zhongtong", "中通快递"},
    {"shentong", "申通快递"},
    {"yunda", "韵达快递"},
    {"shunfeng", "顺丰速运"},
    {"huitongkuaidi", "百世快递"},
    {"ems", "邮政EMS"},
    {"youzhengguonei", "邮政快递包裹"},
    {"jd", "京东物流"},
    {"debangkuaidi", "德邦快递"},
    {"jtexpress", "极兔速递"},
    {"tiantian", "天天快递"},
    {"zhaijisong", "宅急送"},
    {"youshuwuliu", "优速快递"},
    {"annengwuliu", "安能物流"},
    {"fengwang", "丰网速运"},
    {"kuayue", "跨越速运"},
    {"sxjdfreight", "顺心捷达"},
    {"zhongtongkuaiyun", "中通快运"},
    {"yundakuaiyun", "韵达快运"},
    {"zhongyouex", "众邮快递"},
    {"suning", "苏宁物流"},
};

struct Place {
    const char* city;       // 杭州市
    const char* shortCity;  // 杭州
    const char* district;   // 西湖区
};

// drawShipment picks from, via and to among these sixteen places; station() and hub() derive stop
// names from shortCity and district.
const std::array<Place, 16> kPlaces = {{
    {"杭州市", "杭州", "西湖区"},
    {"上海市", "上海", "浦东新区"},
    {"北京市", "北京", "朝阳区"},
    {"广州市", "广州", "天河区"},
    {"深圳市", "深圳", "南山区"},
    {"成都市", "成都", "武侯区"},
    {"武汉市", "武汉", "洪山区"},
    {"南京市", "南京", "鼓楼区"},
    {"西安市", "西安", "雁塔区"},
    {"苏州市", "苏州", "吴中区"},
    {"义乌市", "义乌", "稠城街道"},
    {"长沙市", "长沙", "岳麓区"},
    {"郑州市", "郑州", "金水区"},
    {"沈阳市", "沈阳", "和平区"},
    {"厦门市", "厦门", "思明区"},
    {"青岛市", "青岛", "崂山区"},
}};

const std::array<const char*, 12> kCouriers = {"张伟", "李娜", "王磊", "刘洋", "陈静", "杨帆",
                                               "赵强", "黄敏", "周杰", "吴婷", "徐斌", "孙丽"};
const std::array<const char*, 13> kPlatePrefixes = {"浙", "沪", "京", "粤", "川", "鄂", "苏",
                                                    "陕", "湘", "豫", "辽", "闽", "鲁"};

// The last event of a shipment decides its delivery state, so this set holds at least one
// text for every state word, every signed-for wording and every keyword the program
// classifies by. Placeholders: {city} {hub} {station} {courier} {phone} {carrier} {plate}.
const std::vector<const char*> kFinalTexts = {
    "【{city}】快件已签收，签收人：本人，感谢使用{carrier}，期待再次为您服务",
    "【{city}】{courier}已将快件送达，本人签收",
    "快件已由【{city}丰巢智能柜】代签收，如有疑问请联系{courier} {phone}",
    "【{city}】快件已拍照签收，签收照片可在小程序查看",
    "【{station}】已投递并签收，签收人：家人",
    "【{city}】已妥投，签收人：单位收发章",
    "快件已存入【{city}速递易智能柜】，请凭取件码及时取件",
    "【{station}】派件员：{courier} {phone} 正在为您派件",
    "【{station}】{courier}正在派件，派送员电话：{phone}",
    "【{station}】快件正在派送途中，请保持电话畅通，派送员：{courier}",
    "【{city}】{carrier}快递员{courier}已收件",
    "【{city}】{carrier} {station} 已揽收",
    "快件离开【{hub}】，发往【{station}】",
    "【{hub}】因天气原因快件留仓，预计明日发出",
    "【{station}】因收件地址不详，快件滞留网点",
    "【{station}】失败签收，原因：收件人电话无人接听",
    "【{station}】签收失败，收件人拒收",
    "【{hub}】快件已打包",
    "【{hub}】快件已拆包",
    "【{hub}】快件已发出，下一站【{station}】",
    "快件已到达【{station}】站点",
    "【{station}】快件已放至指定地点，请及时取件",
    "【{station}】疑难件：收件地址不详，正在联系收件人",
    "【{hub}】快件已被扫描，下一站【{station}】",
    "快件已到达【{hub}】",
    "快件已到达【{station}】,联系站点电话：{phone}",
    "【{city}】快件已收入驿站，请凭取件码取件",
    "【{hub}】快件已完成分捡",
    "快件离开【{hub}】，下一站【{station}】",
    "【{carrier}】配送员【{courier}】正在为您配送，联系电话：{phone}",
    "您的订单已完成配送，感谢您使用{carrier}，欢迎再次光临",
    "【{hub}】快件已装袋",
    "【{hub}】已发件，下一站：{station}",
    "【{hub}】快件已装车，下一站【{station}】",
    "【{hub}】快件到件",
    "快件已从【{hub}】运往【{station}】",
    "【{hub}】快件已上车，车牌号：{plate}",
    "【{hub}】快件已下车",
    "【{city}】快件正转运至【{hub}】",
};

// The way a parcel usually travels before its last event; a shipment of n events shows
// the first n-1 steps. Placeholders as above plus {fromCity} {fromStation} {fromHub}
// {viaHub}.
const std::vector<const char*> kJourney = {
    "【{fromCity}】{carrier} {fromStation} 已揽收",
    "快件离开【{fromStation}】，发往【{fromHub}】",
    "快件已到达【{fromHub}】",
    "快件离开【{fromHub}】，发往【{viaHub}】",
    "快件已到达【{viaHub}】",
    "【{viaHub}】快件已装车，下一站【{hub}】",
    "快件已到达【{hub}】",
    "快件离开【{hub}】，发往【{station}】",
    "快件已到达【{station}】",
    "【{station}】快件已完成分捡",
    "【{station}】派件员：{courier} {phone} 正在为您派件",
};

// Each byte is XORed in and then multiplied, so every byte of the number changes the seed and with
// it every draw.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// splitmix64: a fixed stream of draws per number.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A plain modulo of a 64-bit draw; n must not be 0.
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// Everything the demo decides about one number, drawn in a fixed order.
struct Shipment {
    bool unknown = false;
    std::size_t carrier = 0;
    std::size_t finalText = 0;
    int eventCount = 0;
    long long startSeconds = 0;  // since 2026-01-01 00:00:00
    std::size_t from = 0, via = 0, to = 0;
    std::size_t courier = 0;
    std::string phone;
    std::string plate;
    std::uint64_t gapSeed = 0;
};

// The order of draws is part of the data: inserting or moving a pick changes every later value for
// every number.
Shipment drawShipment(std::string_view number) {
    Draws d(fnv1a(number));
    Shipment s;
    s.unknown = d.pick(15) == 0;
    s.carrier = d.pick(kCarriers.size());
    s.finalText = d.pick(kFinalTexts.size());
    s.eventCount = 3 + static_cast<int>(d.pick(10));
    // A day from 0 to 299, then 07:00 plus up to 12 hours, so first events fall between 07:00 and
    // 19:00; draws 10 and 3600 give 10*86400 + 25200 + 3600 = 892800 seconds, 08:00 on day 10.
    s.startSeconds = static_cast<long long>(d.pick(300)) * 86400 + 7 * 3600 +
                     static_cast<long long>(d.pick(12 * 3600));
    s.from = d.pick(kPlaces.size());
    // Adding 1 to 15 to from, modulo 16, makes via always differ from from.
    s.via = (s.from + 1 + d.pick(kPlaces.size() - 1)) % kPlaces.size();
    s.to = d.pick(kPlaces.size());
    // to may collide with either; one past the larger index is tried, then one more. From 3, via
    // 9, to 9 gives 10; from 15, via 0 gives 0, which equals via, so 1.
    if (s.to == s.from || s.to == s.via) {
        s.to = (std::max(s.from, s.via) + 1) % kPlaces.size();
        if (s.to == s.from || s.to == s.via) {
            s.to = (s.to + 1) % kPlaces.size();
        }
    }
    s.courier = d.pick(kCouriers.size());
    // Eleven digits: 1, one digit from 3 to 9, then nine random digits.
    s.phone = "1" + std::to_string(3 + d.pick(7));
    for (int i = 0; i < 9; ++i) {
        s.phone += static_cast<char>('0' + d.pick(10));
    }
    // A province character, a letter from A to H, then five digits.
    s.plate = std::string(kPlatePrefixes[d.pick(kPlatePrefixes.size())]) +
              static_cast<char>('A' + d.pick(8));
    for (int i = 0; i < 5; ++i) {
        s.plate += static_cast<char>('0' + d.pick(10));
    }
    // Drawn last, so the separate gap stream in demoEvents shifts none of the values above.
    s.gapSeed = d.next();
    return s;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (auto pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

std::string station(const Place& place) {
    return std::string(place.shortCity) + place.district + "营业部";
}

std::string hub(const Place& place) {
    return std::string(place.shortCity) + "转运中心";
}

// The carrier name comes from the caller and is substituted last, so nothing it contains is
// expanded as a placeholder.
std::string fill(std::string_view pattern, const Shipment& s, std::string_view carrierName) {
    std::string text(pattern);
    const auto& from = kPlaces[s.from];
    const auto& to = kPlaces[s.to];
    replaceAll(text, "{fromCity}", from.city);
    replaceAll(text, "{fromStation}", station(from));
    replaceAll(text, "{fromHub}", hub(from));
    replaceAll(text, "{viaHub}", hub(kPlaces[s.via]));
    replaceAll(text, "{city}", to.city);
    replaceAll(text, "{station}", station(to));
    replaceAll(text, "{hub}", hub(to));
    replaceAll(text, "{courier}", kCouriers[s.courier]);
    replaceAll(text, "{phone}", s.phone);
    replaceAll(text, "{plate}", s.plate);
    replaceAll(text, "{carrier}", carrierName);
    return text;
}

Event eventAt(long long secondsIn2026, std::string text) {
    using namespace std::chrono;
    // The seconds split into a day offset from January 1 and a second of the day; 93784 is day 1
    // plus 3784 seconds, so January 2 at 01:03:04.
    const auto day = sys_days(year(2026) / January / 1) + days(secondsIn2026 / 86400);
    const year_month_day date(day);
    const auto second = secondsIn2026 % 86400;
    char dateText[16];
    char timeText[16];
    std::snprintf(dateText, sizeof dateText, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    std::snprintf(timeText, sizeof timeText, "%02lld:%02lld:%02lld", second / 3600,
                  second / 60 % 60, second % 60);
    return {dateText, timeText, std::move(text)};
}

// Prefixes are written in upper case and the number is upper-cased, so sf12345 matches SF.
bool startsWithLetters(std::string_view number, std::string_view prefix) {
    if (number.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(number[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Real couriers recognise their own number shapes; the demo does the same for the big ones.
std::string_view carrierByShape(std::string_view number) {
    struct Prefix {
        std::string_view prefix;
        std::string_view code;
    };
    static constexpr Prefix kLetterPrefixes[] = {
        {"SF", "shunfeng"}, {"YT", "yuantong"},      {"JT", "jtexpress"},
        {"JD", "jd"},       {"DPK", "debangkuaidi"},
    };
    // Letter prefixes are tried first, so SF123456789CN is shunfeng, not the EMS shape.
    for (const auto& p : kLetterPrefixes) {
        if (startsWithLetters(number, p.prefix)) {
            return p.code;
        }
    }
    // International postal style: two letters, nine digits, "CN".
    if (number.size() == 13 && std::isalpha(static_cast<unsigned char>(number[0])) &&
        std::isalpha(static_cast<unsigned char>(number[1])) && allDigits(number.substr(2, 9)) &&
        startsWithLetters(number.substr(11), "CN")) {
        return "ems";
    }
    // Digit prefixes apply only to all-digit numbers of at least ten digits: 7312345678 is
    // zhongtong, while 731234567 gets an empty result.
    if (allDigits(number) && number.size() >= 10) {
        static constexpr Prefix kDigitPrefixes[] = {
            {"73", "zhongtong"}, {"75", "zhongtong"}, {"78", "zhongtong"}, {"77", "shentong"},
            {"31", "yunda"},     {"43", "yunda"},     {"46", "yunda"},     {"98", "youzhengguonei"},
        };
        for (const auto& p : kDigitPrefixes) {
            if (number.starts_with(p.prefix)) {
                return p.code;
            }
        }
    }
    // Empty means no shape matched; the caller then uses the drawn carrier.
    return {};
}

}  // namespace

const std::vector<Carrier>& demoCarriers() {
    return kCarriers;
}

std::string demoCarrierName(std::string_view code) {
    for (const auto& carrier : kCarriers) {
        if (carrier.code == code) {
            return carrier.name;
        }
    }
    return {};
}

std::optional<Carrier> demoCarrierFor(std::string_view number) {
    const auto s = drawShipment(number);
    // The unknown draw is checked before the shape, so a number shaped like a known carrier's can
    // still be unknown.
    if (number.empty() || s.unknown) {
        return std::nullopt;
    }
    const auto code = carrierByShape(number);
    if (!code.empty()) {
        // Every code in the shape tables is in kCarriers, so the name found here is not empty.
        return Carrier{std::string(code), demoCarrierName(code)};
    }
    return kCarriers[s.carrier];
}

std::vector<Event> demoEvents(std::string_view number, std::string_view carrierName) {
    const auto s = drawShipment(number);
    Draws gaps(s.gapSeed);
    std::vector<Event> events;
    auto at = s.startSeconds;
    // The first eventCount-1 journey steps in order; with at most 12 events i stays below 11,
    // inside kJourney.
    for (int i = 0; i + 1 < s.eventCount; ++i) {
        events.push_back(eventAt(at, fill(kJourney[static_cast<std::size_t>(i)], s, carrierName)));
        // Each gap is 40 minutes plus up to ten hours.
        at += 40 * 60 + static_cast<long long>(gaps.pick(10 * 3600));
    }
    events.push_back(eventAt(at, fill(kFinalTexts[s.finalText], s, carrierName)));
    return events;
}

std::vector<Event> demoHugeEvents(std::string_view number, std::string_view carrierName,
                                  int count) {
    const auto s = drawShipment(number);
    std::vector<Event> events;
    // A count below 1 still yields the single final event.
    events.reserve(static_cast<std::size_t>(std::max(count, 1)));
    // Five minutes apart from New Year's morning: 5,000 events stay inside January.
    long long at = 8 * 3600;
    for (int i = 0; i + 1 < count; ++i, at += 300) {
        // Cycles through journey indices 1 to 9, leaving out the pickup and the last delivery
        // step; i = 9 wraps to step 1.
        const auto step = 1 + static_cast<std::size_t>(i) % (kJourney.size() - 2);
        events.push_back(eventAt(at, fill(kJourney[step], s, carrierName)));
    }
    // The final event comes five minutes after the last step; with count 3 the times are 08:00,
    // 08:05 and 08:10.
    events.push_back(eventAt(at, fill(kFinalTexts[s.finalText], s, carrierName)));
    return events;
}

int demoFinalTextCount() {
    return static_cast<int>(kFinalTexts.size());
}

int demoFinalTextIndex(std::string_view number) {
    // Draws the whole shipment again and keeps only the final text index, the same one demoEvents
    // ends with.
    return static_cast<int>(drawShipment(number).finalText);
}

}  // namespace tarnelo::sim
