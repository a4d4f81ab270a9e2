#pragma once
// The waybill-list file 快递单号.txt: the text of the input box, kept between runs.
// On disk it is GB18030 (byte for byte GBK for every character GBK has) with "\r\n"
// line breaks; UTF-8 and UTF-16 are accepted on reading (see
// decodeListText). Saving replaces the file atomically as every file the program writes
// (results/durable_write.h), so a failed save leaves the previous file as it was.

#include <QString>

namespace tarnelo {

inline constexpr const char* kWaybillListFileName = "快递单号.txt";

// The folder the file lives in: `programFolder` when a file can be created there (a
// portable installation keeps its list beside the program), otherwise `dataFolder`.
// Creating a file is the only sure test: on NTFS a folder's attributes say nothing of
// whether the user may write in it.
QString chooseWaybillListFolder(const QString& programFolder, const QString& dataFolder);

// The file's path for this program: beside the executable, else in the user's data folder.
QString defaultWaybillListPath();

struct WaybillListRead {
    enum class State {
        Missing,           // no file: an empty list
        Read,              // read as it is
        ReadUnfaithfully,  // NUL bytes or bytes that form no text: saving would change it
        ReadByGuess,       // valid both as GB18030 and as UTF-8: read as the likelier text
        Unopenable,        // exists but cannot be opened (see `error`)
    };
    State state = State::Missing;
    QString text;      // "\n" line breaks
    QString encoding;  // what the bytes were read as: "GB18030", "UTF-8", "UTF-16LE", ...
    QString error;
};

class WaybillListFile {
public:
    explicit WaybillListFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    WaybillListRead read() const;

    // The stored text with "\n" line breaks; empty when the file is missing or unreadable.
    QString load() const { return read().text; }

    // Writes `boxText` ("\n" line breaks). On failure returns false, keeps the old file
    // and leaves a readable reason in `error` (when given).
    bool save(const QString& boxText, QString* error = nullptr) const;

    // Copies the file beside itself as 快递单号.txt.bak, or 快递单号-YYYYMMDD-HHMMSS.txt.bak
    // when that exists. Returns the copy's path; empty (with `error`) when it failed.
    QString backUp(QString* error = nullptr) const;

    // Removes temporary files that an interrupted save left in the file's folder; those of
    // a save still running in another instance of the program stay.
    void removeLeftoverTemporaries() const;

private:
    QString path_;
};

}  // namespace tarnelo
