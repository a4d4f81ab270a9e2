#include "shell/widgets/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarnelo {

namespace {

// Texts of Qt's file dialog that Qt's own zh_CN file leaves in English: the type column's
// word for folders and drives.
class FileDialogWords final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0 ||
            qstrcmp(context, "QFileIconProvider") == 0) {
            if (qstrcmp(sourceText, "Folder") == 0) {
                return QStringLiteral("文件夹");
            }
            if (qstrcmp(sourceText, "Drive") == 0) {
                return QStringLiteral("驱动器");
            }
        }
        return {};
    }
};

}  // namespace

bool installQtChineseTranslation(QCoreApplication& app) {
    QCoreApplication::installTranslator(new FileDialogWords(&app));
    auto* translator = new QTranslator(&app);  // lives as long as the application
    // A portable copy (the Windows zip) keeps Qt's file in translations/ beside the program;
    // an installed Qt has it in its own folder.
    const QString name = QStringLiteral("qtbase_zh_CN");
    const bool loaded = translator->load(name, QCoreApplication::applicationDirPath() +
                                                   QStringLiteral("/translations")) ||
                        translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace tarnelo
