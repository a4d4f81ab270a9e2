/*
 * Opens the colour and picture dialogs through an AppearanceDialogs object and hands each choice
 * to the SkinEngine. It records the background kind, the picture file and both picker colours, so
 * that whoever listens to `changed` can read them back. The apply functions do the slots' work
 * without a dialog, and the slots only add the dialog and, for pictures, the refusal signal. A
 * dialog opens only when ModalScope::dialogAllowed says so, and a ModalScope is held for as long
 * as it is open.
 */
#include "shell/settings/appearance_settings.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "shell/skin/artwork.h"
#include "shell/skin/skin_engine.h"
#include "shell/skin/skin_painting.h"
#include "shell/widgets/modal_dialogs.h"

namespace tarnelo {

namespace {

// Paints the picker button itself in the chosen colour through a style sheet, using the colour's
// "#rrggbb" name.
void showSwatch(QToolButton* picker, const QColor& colour) {
    picker->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #555; }")
                              .arg(colour.name()));
}

}  // namespace

std::optional<QColor> QtAppearanceDialogs::chooseColour(QWidget* parent, const QColor& current) {
    // When no further modal dialog is allowed, the result is the same as a cancel, so the caller
    // changes nothing.
    if (!ModalScope::dialogAllowed()) {
        return std::nullopt;
    }
    ModalScope scope;
    const QColor colour = QColorDialog::getColor(current, parent);
    // QColorDialog gives an invalid colour on cancel, and that is turned into nothing here.
    if (!colour.isValid()) {
        return std::nullopt;
    }
    return colour;
}

QString QtAppearanceDialogs::choosePictureFile(QWidget* parent) {
    if (!ModalScope::dialogAllowed()) {
        return {};
    }
    ModalScope scope;
    // A cancel gives an empty name, which chooseCustomBackground treats as no change.
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("选择背景图片"), QString(),
        QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;所有文件 (*)"));
}

QColor defaultBackgroundPickerColour() {
    return colourFromBgr(kStartupAccentBgr);
}

QColor defaultWaybillPickerColour() {
    return QColor(Qt::black);
}

AppearanceSettings::AppearanceSettings(QWidget& window, AppearanceControls controls,
                                       SkinEngine& skin, std::shared_ptr<AppearanceDialogs> dialogs,
                                       QObject* parent)
    : QObject(parent),
      window_(window),
      controls_(controls),
      skin_(skin),
      dialogs_(std::move(dialogs)),
      backgroundColour_(defaultBackgroundPickerColour()),
      waybillColour_(defaultWaybillPickerColour()) {
    // Without injected dialogs, the real Qt ones are used; tests pass their own to answer instead
    // of a person.
    if (!dialogs_) {
        dialogs_ = std::make_shared<QtAppearanceDialogs>();
    }
    connect(controls_.backgroundColourPicker, &QToolButton::clicked, this,
            &AppearanceSettings::pickBackgroundColour);
    connect(controls_.customBackgroundButton, &QPushButton::clicked, this,
            &AppearanceSettings::chooseCustomBackground);
    connect(controls_.restoreBackgroundButton, &QPushButton::clicked, this,
            &AppearanceSettings::restoreBackground);
    connect(controls_.waybillColourPicker, &QToolButton::clicked, this,
            &AppearanceSettings::pickWaybillColour);
}

void AppearanceSettings::pickBackgroundColour() {
    const std::optional<QColor> colour = dialogs_->chooseColour(&window_, backgroundColour_);
    if (colour) {
        applyBackgroundColour(*colour);
    }
}

void AppearanceSettings::applyBackgroundColour(const QColor& colour) {
    // The colour, the kind Colour and the cleared picture file are recorded whatever
    // setSkinBackground returns.
    backgroundColour_ = colour;
    showSwatch(controls_.backgroundColourPicker, colour);
    SkinBackgroundChange change;
    change.colour = colour;
    skin_.setSkinBackground(change);
    background_ = Background::Colour;
    pictureFile_.clear();
    emit changed();
}

void AppearanceSettings::chooseCustomBackground() {
    const QString file = dialogs_->choosePictureFile(&window_);
    if (file.isEmpty()) {
        return;
    }
    if (!applyBackgroundPicture(file)) {
        // Only the file name is reported: for example, "/home/u/notes.txt" is reported as
        // "notes.txt".
        emit pictureRefused(QFileInfo(file).fileName());
    }
}

bool AppearanceSettings::applyBackgroundPicture(const QString& file) {
    SkinBackgroundChange change;
    change.pictureFile = file;
    change.pictureMode = kPictureModeCover;
    // When the skin refuses the file, nothing here changes and `changed` is not emitted, so the
    // kept settings keep the previous background.
    if (!skin_.setSkinBackground(change)) {
        return false;
    }
    background_ = Background::Picture;
    pictureFile_ = file;
    emit changed();
    return true;
}

void AppearanceSettings::restoreBackground() {
    SkinBackgroundChange change;
    // The built-in background is handed over as the picture's bytes rather than a path. The
    // picture file is cleared, so backgroundPictureFile() then gives an empty text.
    change.pictureBytes = backgroundPictureBytes();
    change.pictureMode = kPictureModeCover;
    skin_.setSkinBackground(change);
    background_ = Background::BuiltIn;
    pictureFile_.clear();
    emit changed();
}

void AppearanceSettings::pickWaybillColour() {
    const std::optional<QColor> colour = dialogs_->chooseColour(&window_, waybillColour_);
    if (colour) {
        applyWaybillColour(*colour);
    }
}

void AppearanceSettings::applyWaybillColour(const QColor& colour) {
    waybillColour_ = colour;
    showSwatch(controls_.waybillColourPicker, colour);
    // Only the waybill colour, its swatch and the box's text colour change; the background is left
    // as it is.
    skin_.setControlTextColour(controls_.waybillBox, colour);
    emit changed();
}

}  // namespace tarnelo
