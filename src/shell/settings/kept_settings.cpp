/*
 * Keeps the settings page's controls, the appearance and the window position in a QSettings INI
 * file. The constructor wires each control's change signal, the appearance's `changed` and the
 * label column's `changed` to a saver. It also watches the window's moves through an event filter
 * and loads the carrier overrides. restoreControlsAndLook is then called once to put the kept
 * values back; while it runs `restoring_` is set, so the saves its clicks and setters trigger
 * write nothing. Each value is read as text and parsed, and a value that does not parse leaves its
 * control as it is.
 */
#include "shell/settings/kept_settings.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QWidget>
#include <optional>

#include "engine/setting_values.h"
#include "shell/results_view/label_column.h"
#include "shell/settings/appearance_settings.h"

namespace tarnelo {

namespace {

// Keys take the form "group/name" inside the INI file. kCarrierOverrides is a group whose child
// keys are waybill numbers and whose values are carrier codes.
const QString kAutoQuery = QStringLiteral("query/autoQuery");
const QString kInterval = QStringLiteral("query/intervalMinutes");
const QString kAutoRunSkip = QStringLiteral("query/autoRunSkip");
const QString kSkipMinutes = QStringLiteral("query/skipMinutes");
const QString kJobs = QStringLiteral("query/jobs");
const QString kStaleDays = QStringLiteral("query/staleDays");
const QString kLabelHidden = QStringLiteral("lists/labelColumnHidden");
const QString kLabelWidth = QStringLiteral("lists/labelColumnWidth");
const QString kCarrierOverrides = QStringLiteral("carrierOverrides");
const QString kReminder = QStringLiteral("query/deliveryReminder");
const QString kEdgeHide = QStringLiteral("window/edgeAutoHide");
const QString kLeft = QStringLiteral("window/left");
const QString kTop = QStringLiteral("window/top");
const QString kBackground = QStringLiteral("look/background");  // builtin, colour or picture
const QString kBackgroundColour = QStringLiteral("look/backgroundColour");
const QString kBackgroundPicture = QStringLiteral("look/backgroundPicture");
const QString kWaybillColour = QStringLiteral("look/waybillTextColour");

std::optional<bool> readBool(const QSettings& settings, const QString& key) {
    // The stored text goes through parseSettingSwitch, and a value it refuses gives nothing, which
    // leaves the control untouched.
    return parseSettingSwitch(settings.value(key).toString().toStdString());
}

std::optional<int> readNumber(const QSettings& settings, const QString& key) {
    return parseSettingNumber(settings.value(key).toString().toStdString());
}

std::optional<QColor> readColour(const QSettings& settings, const QString& key) {
    // The text is trimmed before validation. Saved colours come from QColor::name(), for example
    // "#000000".
    const QString text = settings.value(key).toString().trimmed();
    if (!QColor::isValidColorName(text)) {
        return std::nullopt;
    }
    return QColor::fromString(text);
}

// A whole number of minutes of at least 1, as the interval box accepts it.
bool isWholeMinutes(const QString& text) {
    // Example: "0" parses but is below 1, so it is refused.
    const std::optional<int> minutes = parseSettingNumber(text.toStdString());
    return minutes && *minutes >= 1;
}

void setTicked(QCheckBox* box, std::optional<bool> ticked) {
    // Clicking instead of setChecked fires clicked and toggled, so whatever hangs on the box
    // reacts as it would to the user. There is no click when nothing was read or the box already
    // shows the value.
    if (box != nullptr && ticked && box->isChecked() != *ticked) {
        box->click();
    }
}

}  // namespace

QString defaultSettingsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("tarnelo.ini"));
}

KeptSettings::KeptSettings(const QString& path, QWidget& window, KeptControls controls,
                           AppearanceSettings& appearance, std::function<bool()> windowAtRest)
    : window_(&window),
      controls_(controls),
      appearance_(appearance),
      windowAtRest_(std::move(windowAtRest)) {
    // With an empty path there is no QSettings, no connection and no event filter. Every other
    // method then returns at once on the null settings_, and the overrides stay empty.
    if (path.isEmpty()) {
        return;
    }
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    for (QCheckBox* box :
         {controls_.autoQuery, controls_.reminder, controls_.edgeHide, controls_.autoRunSkip}) {
        if (box != nullptr) {
            connect(box, &QCheckBox::toggled, this, &KeptSettings::saveControls);
        }
    }
    if (controls_.interval != nullptr) {
        connect(controls_.interval, &QLineEdit::textChanged, this, &KeptSettings::saveControls);
    }
    for (QSpinBox* box : {controls_.skipMinutes, controls_.jobs, controls_.staleDays}) {
        if (box != nullptr) {
            connect(box, &QSpinBox::valueChanged, this, &KeptSettings::saveControls);
        }
    }
    connect(&appearance_, &AppearanceSettings::changed, this, &KeptSettings::saveLook);
    if (controls_.labelColumn != nullptr) {
        connect(controls_.labelColumn, &LabelColumn::changed, this, &KeptSettings::saveLabelColumn);
    }
    // The event filter saves the window position on each move of the window.
    window.installEventFilter(this);

    // A pair that does not read (an empty or odd code) is left out.
    settings_->beginGroup(kCarrierOverrides);
    for (const QString& number : settings_->childKeys()) {
        const QString code = settings_->value(number).toString();
        // Each pair is rebuilt as "number=code" text for addCarrierOverride; for example, key
        // "AB123" with value "xy" becomes "AB123=xy".
        addCarrierOverride(overrides_, (number + QLatin1Char('=') + code).toStdString());
    }
    settings_->endGroup();
}

void KeptSettings::setCarrierOverride(const QString& number, const QString& code) {
    // The number is trimmed, and a blank one is ignored. The entry is erased first, so an empty
    // code leaves no choice at all. The in-memory map changes even when there is no file.
    const std::string key = number.trimmed().toStdString();
    if (key.empty()) {
        return;
    }
    overrides_.erase(key);
    if (!code.isEmpty()) {
        overrides_[key] = code.toStdString();
    }
    if (settings_ == nullptr) {
        return;
    }
    settings_->beginGroup(kCarrierOverrides);
    if (code.isEmpty()) {
        settings_->remove(QString::fromStdString(key));
    } else {
        settings_->setValue(QString::fromStdString(key), code);
    }
    settings_->endGroup();
    // Each override is written to disk at once.
    settings_->sync();
}

KeptSettings::~KeptSettings() {
    if (settings_ != nullptr) {
        // The position is saved one last time before the file is synced and the QSettings object
        // goes with this object.
        saveWindowPosition();
        settings_->sync();
    }
}

void KeptSettings::restoreControlsAndLook() {
    if (settings_ == nullptr) {
        return;
    }
    // While restoring_ is set, every saver returns early. Without it, a single click would write
    // every control: for example, clicking 自动查询 would save the jobs box's default before the kept
    // jobs value was read back.
    restoring_ = true;
    const QString interval = settings_->value(kInterval).toString();
    // The interval is taken only as a whole number of at least 1; otherwise the box keeps its
    // text.
    if (controls_.interval != nullptr && isWholeMinutes(interval)) {
        controls_.interval->setText(interval.trimmed());
    }
    setTicked(controls_.autoQuery, readBool(*settings_, kAutoQuery));
    setTicked(controls_.reminder, readBool(*settings_, kReminder));
    setTicked(controls_.autoRunSkip, readBool(*settings_, kAutoRunSkip));
    if (const std::optional<int> minutes = readNumber(*settings_, kSkipMinutes);
        controls_.skipMinutes != nullptr && minutes) {
        // The box holds a value outside 0..1440 at its nearest end.
        controls_.skipMinutes->setValue(*minutes);
    }
    if (const std::optional<int> jobs = readNumber(*settings_, kJobs);
        controls_.jobs != nullptr && jobs) {
        controls_.jobs->setValue(*jobs);  // held at the box's nearest end when out of range
    }
    if (const std::optional<int> days = readNumber(*settings_, kStaleDays);
        controls_.staleDays != nullptr && days) {
        controls_.staleDays->setValue(*days);  // held at the box's nearest end when out of range
    }
    if (controls_.labelColumn != nullptr) {
        if (const std::optional<int> width = readNumber(*settings_, kLabelWidth)) {
            controls_.labelColumn->setWidth(*width);  // an unreasonable width is not taken
        }
        if (const std::optional<bool> hidden = readBool(*settings_, kLabelHidden)) {
            controls_.labelColumn->setHiddenByUser(*hidden);
        }
    }
    // Edge auto-hide is set without a click: its start state is applied after this.
    if (const std::optional<bool> edgeHide = readBool(*settings_, kEdgeHide);
        edgeHide && controls_.edgeHide != nullptr) {
        controls_.edgeHide->setChecked(*edgeHide);
    }

    // Anything other than "colour" or "picture", including "builtin" or a missing key, makes no
    // call, so the built-in background stays.
    const QString background = settings_->value(kBackground).toString();
    if (background == QLatin1String("colour")) {
        if (const std::optional<QColor> colour = readColour(*settings_, kBackgroundColour)) {
            // A colour that does not read also leaves the built-in background.
            appearance_.applyBackgroundColour(*colour);
        }
    } else if (background == QLatin1String("picture")) {
        // A picture that went away or no longer reads leaves the built-in one.
        appearance_.applyBackgroundPicture(settings_->value(kBackgroundPicture).toString());
    }
    // The waybill colour is restored whatever the background kind is.
    if (const std::optional<QColor> colour = readColour(*settings_, kWaybillColour)) {
        appearance_.applyWaybillColour(*colour);
    }
    // Nothing was written during the restore, so the file keeps its values until the next change.
    restoring_ = false;
}

std::optional<QPoint> KeptSettings::keptWindowPosition() const {
    if (settings_ == nullptr) {
        return std::nullopt;
    }
    const std::optional<int> x = readNumber(*settings_, kLeft);
    const std::optional<int> y = readNumber(*settings_, kTop);
    // Both coordinates must read; one alone gives no position.
    if (!x || !y) {
        return std::nullopt;
    }
    return QPoint(*x, *y);
}

void KeptSettings::saveAll() {
    if (settings_ == nullptr) {
        return;
    }
    // saveAll calls the savers directly; they still return early while a restore is running.
    saveControls();
    saveLook();
    saveLabelColumn();
    saveWindowPosition();
    settings_->sync();
}

void KeptSettings::saveControls() {
    if (settings_ == nullptr || restoring_) {
        return;
    }
    const auto boolText = [](const QCheckBox* box) {
        // Switches are stored as "true" or "false" text, a form readBool reads back.
        return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    };
    if (controls_.autoQuery != nullptr) {
        settings_->setValue(kAutoQuery, boolText(controls_.autoQuery));
    }
    if (controls_.reminder != nullptr) {
        settings_->setValue(kReminder, boolText(controls_.reminder));
    }
    if (controls_.edgeHide != nullptr) {
        settings_->setValue(kEdgeHide, boolText(controls_.edgeHide));
    }
    if (controls_.autoRunSkip != nullptr) {
        settings_->setValue(kAutoRunSkip, boolText(controls_.autoRunSkip));
    }
    if (controls_.skipMinutes != nullptr) {
        settings_->setValue(kSkipMinutes, controls_.skipMinutes->value());
    }
    if (controls_.jobs != nullptr) {
        settings_->setValue(kJobs, controls_.jobs->value());
    }
    if (controls_.staleDays != nullptr) {
        settings_->setValue(kStaleDays, controls_.staleDays->value());
    }
    // An interval the box would refuse is not kept; the last good one stays.
    if (controls_.interval != nullptr && isWholeMinutes(controls_.interval->text())) {
        settings_->setValue(kInterval, controls_.interval->text().trimmed());
    }
}

void KeptSettings::saveLook() {
    if (settings_ == nullptr || restoring_) {
        return;
    }
    // Only the current kind's value is kept, and the other is removed. For example, after
    // restoreBackground both the colour and the path are removed and the kind is "builtin".
    switch (appearance_.background()) {
        case AppearanceSettings::Background::BuiltIn:
            settings_->setValue(kBackground, QStringLiteral("builtin"));
            settings_->remove(kBackgroundColour);
            settings_->remove(kBackgroundPicture);
            break;
        case AppearanceSettings::Background::Colour:
            settings_->setValue(kBackground, QStringLiteral("colour"));
            settings_->setValue(kBackgroundColour, appearance_.backgroundPickerColour().name());
            settings_->remove(kBackgroundPicture);
            break;
        case AppearanceSettings::Background::Picture:
            settings_->setValue(kBackground, QStringLiteral("picture"));
            settings_->setValue(kBackgroundPicture, appearance_.backgroundPictureFile());
            settings_->remove(kBackgroundColour);
            break;
    }
    // The waybill colour is always written, even the default black, as "#000000".
    settings_->setValue(kWaybillColour, appearance_.waybillPickerColour().name());
}

void KeptSettings::saveLabelColumn() {
    if (settings_ == nullptr || restoring_ || controls_.labelColumn == nullptr) {
        return;
    }
    settings_->setValue(kLabelHidden, controls_.labelColumn->hiddenByUser()
                                          ? QStringLiteral("true")
                                          : QStringLiteral("false"));
    settings_->setValue(kLabelWidth, controls_.labelColumn->width());
}

void KeptSettings::saveWindowPosition() {
    // Nothing is saved while the window is hidden or not at rest, so a tucked-away position is
    // never kept. An empty windowAtRest_ counts as at rest.
    if (settings_ == nullptr || window_ == nullptr || !window_->isVisible() ||
        (windowAtRest_ && !windowAtRest_())) {
        return;
    }
    // The frame's top-left includes the title bar, matching the frame top-left that
    // keptWindowPosition returns.
    const QPoint place = window_->frameGeometry().topLeft();
    settings_->setValue(kLeft, place.x());
    settings_->setValue(kTop, place.y());
}

bool KeptSettings::eventFilter(QObject* watched, QEvent* event) {
    // Only moves of the watched window save anything, and none while a restore is running.
    if (watched == window_ && event->type() == QEvent::Move && !restoring_) {
        saveWindowPosition();
    }
    // The event always goes on to QObject's handling; this filter stops nothing.
    return QObject::eventFilter(watched, event);
}

}  // namespace tarnelo
