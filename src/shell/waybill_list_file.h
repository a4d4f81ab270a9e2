#pragma once
// The waybill-list file 快递单号.txt: the text of the input box, kept between runs.
// On disk it is GB18030 (byte for byte GBK for every character GBK has) with "\r\n"
// line breaks; UTF-8, with or without BOM, is accepted on reading. Saving replaces the
// file atomically, so a failed save leaves the previous file as it was.

#include <QString>

namespace tarnelo {

inline constexpr const char* kWaybillListFileName = "快递单号.txt";

// The folder the file lives in: `programFolder` when it is a writable folder (a
// portable installation keeps its list beside the program), otherwise `dataFolder`.
QString chooseWaybillListFolder(const QString& programFolder, const QString& dataFolder);

// The file's path for this program: beside the executable, else in the user's data folder.
QString defaultWaybillListPath();

class WaybillListFile {
public:
    explicit WaybillListFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The stored text with "\n" line breaks; empty when the file is missing or unreadable.
    // The text ends at the file's first zero byte.
    QString load() const;

    // Writes `boxText` ("\n" line breaks). On failure returns false, keeps the old file
    // and leaves a readable reason in `error` (when given).
    bool save(const QString& boxText, QString* error = nullptr) const;

private:
    QString path_;
};

}  // namespace tarnelo
