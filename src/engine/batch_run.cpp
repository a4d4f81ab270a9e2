#include "engine/batch_run.h"

#include <future>
#include <optional>
#include <utility>

#include "engine/carrier_table.h"
#include "engine/row_builder.h"
#include "net/regex_object.h"
#include "net/text.h"

namespace tarnelo {

std::vector<std::string> splitWaybillNumbers(std::string_view text) {
    std::vector<std::string> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // "\r\n" breaks as one; a lone "\r" elsewhere stays part of the number.
        std::size_t pieceEnd = end;
        if (end < text.size() && pieceEnd > start && text[pieceEnd - 1] == '\r') {
            --pieceEnd;
        }
        if (pieceEnd > start) {
            numbers.emplace_back(text.substr(start, pieceEnd - start));
        }
        start = end + 1;
    }
    return numbers;
}

BatchRun::BatchRun(ServiceConfig config, HttpTransport transport)
    : config_(std::move(config)), transport_(std::move(transport)) {}

void BatchRun::run(std::string_view waybillText, BatchSink& sink, const std::atomic<bool>& cancel) {
    const std::vector<std::string> numbers = splitWaybillNumbers(waybillText);
    const int count = static_cast<int>(numbers.size());
    sink.runStarted(count);

    // Every request of the run gives up once `cancel` is set, so closing the program never
    // waits for a slow server.
    const HttpTransport transport = [this, &cancel](const HttpRequest& request) {
        HttpRequest cancellable = request;
        cancellable.cancel = &cancel;
        return transport_(cancellable);
    };

    // The future's destructor joins the loader on every way out, a cancelled run included,
    // so the references it holds stay valid.
    std::future<CarrierTable> carrierLoad = std::async(
        std::launch::async, [this, transport] { return loadCarrierTable(config_, transport); });
    std::optional<CarrierTable> carriers;
    const auto carrierTable = [&]() -> const CarrierTable& {
        if (!carriers) {
            carriers = carrierLoad.get();
        }
        return *carriers;
    };

    RegexObject regex;
    for (int index = 0; index < count; ++index) {
        const std::string& number = numbers[static_cast<std::size_t>(index)];
        if (cancel.load()) {
            return;
        }
        sink.numberStarted(index + 1, number);

        const std::string query = trimBlanks(number);
        const std::vector<std::string> codes =
            parseCandidateCodes(fetchText(transport, detectionRequest(config_, query)), regex);
        // Every candidate is requested in match order; the last page is the one parsed.
        std::string page;
        for (const std::string& code : codes) {
            if (cancel.load()) {
                return;
            }
            page = fetchText(transport, detailRequest(config_, code, query));
        }
        const std::string carrierCode = codes.empty() ? std::string() : codes.back();
        const std::vector<EventMatch> events = parseEventMatches(page, regex);
        // Waits for the carrier list on the first row, failure rows included.
        const std::string carrierName = carrierTable().carrierNameForCode(carrierCode);
        sink.rowFinished(buildResultRow(index + 1, number, carrierCode, events, carrierName));
    }
    carrierTable();  // a run without numbers still ends after its carrier-list load
    sink.runFinished(count);
}

}  // namespace tarnelo
