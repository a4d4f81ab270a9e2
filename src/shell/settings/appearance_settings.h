#pragma once
// The four appearance settings of the settings page: background colour, a background
// picture of the user's, the built-in background back, and the text colour of the
// waybill input box. They act at once; `changed` tells whoever keeps them between starts.

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QPushButton;
class QToolButton;
class QWidget;

namespace tarnelo {

class SkinEngine;

// The settings page's controls these settings work, and the waybill box whose text colour
// one of them sets.
struct AppearanceControls {
    QToolButton* backgroundColourPicker = nullptr;
    QPushButton* customBackgroundButton = nullptr;
    QPushButton* restoreBackgroundButton = nullptr;
    QToolButton* waybillColourPicker = nullptr;
    QWidget* waybillBox = nullptr;
};

// The dialogs the settings open; tests answer them instead of a person.
class AppearanceDialogs {
public:
    virtual ~AppearanceDialogs() = default;
    // The colour picked, or nothing when the dialog was cancelled.
    virtual std::optional<QColor> chooseColour(QWidget* parent, const QColor& current) = 0;
    // The file chosen, or an empty text when the dialog was cancelled.
    virtual QString choosePictureFile(QWidget* parent) = 0;
};

// QColorDialog, and QFileDialog offering pictures (all files on request).
class QtAppearanceDialogs : public AppearanceDialogs {
public:
    std::optional<QColor> chooseColour(QWidget* parent, const QColor& current) override;
    QString choosePictureFile(QWidget* parent) override;
};

// The pickers' colours when the program starts, as the window layout draws them.
QColor defaultBackgroundPickerColour();
QColor defaultWaybillPickerColour();

// Wires the settings controls of the window to the skin. The window, its controls and
// the skin outlive this object.
class AppearanceSettings : public QObject {
    Q_OBJECT

public:
    AppearanceSettings(QWidget& window, AppearanceControls controls, SkinEngine& skin,
                       std::shared_ptr<AppearanceDialogs> dialogs = {}, QObject* parent = nullptr);

    QColor backgroundPickerColour() const { return backgroundColour_; }
    QColor waybillPickerColour() const { return waybillColour_; }

    // What the background is now: the built-in picture, a plain colour or a picture file.
    enum class Background { BuiltIn, Colour, Picture };
    Background background() const { return background_; }
    QString backgroundPictureFile() const { return pictureFile_; }

    // The same changes as the controls make, without a dialog (settings kept from the
    // last start). A file that is no picture leaves everything as it was: false.
    void applyBackgroundColour(const QColor& colour);
    bool applyBackgroundPicture(const QString& file);
    void applyWaybillColour(const QColor& colour);

signals:
    // A setting changed through the controls or the apply functions.
    void changed();

public slots:
    // 颜色选择器_背景颜色: the colour picked becomes the plain background; the picture
    // goes and the accent falls back to the skin's own.
    void pickBackgroundColour();
    // 按钮_自定义背景: the file chosen becomes the background picture (mode 0, colour
    // taken from it, the skin's own accent). Cancelling changes nothing; a file that is
    // no picture, not a regular file (a FIFO, a device) or over 50 MB leaves the
    // background as it was and is reported by pictureRefused.
    void chooseCustomBackground();
    // 按钮_恢复原背景: the built-in picture with its own colour and the skin's own accent.
    void restoreBackground();
    // 颜色选择器1: the text colour of 编辑框_单号.
    void pickWaybillColour();

signals:
    // The chosen background file could not be read as a picture; `fileName` without folder.
    void pictureRefused(const QString& fileName);

private:
    QWidget& window_;
    AppearanceControls controls_;
    SkinEngine& skin_;
    std::shared_ptr<AppearanceDialogs> dialogs_;
    QColor backgroundColour_;
    QColor waybillColour_;
    Background background_ = Background::BuiltIn;
    QString pictureFile_;
};

}  // namespace tarnelo
