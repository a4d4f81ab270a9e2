#pragma once
// The settings kept between starts in an INI file of the user's configuration folder
// (QSettings): background colour or picture, waybill text colour, 自动查询 and its
// interval, what automatic runs skip, how many numbers a run asks about at once, the carriers
// chosen for numbers, 派件提示, 靠边自动隐藏, the 疑似滞留 days, the lists' label column (hidden
// or not, its width) and the window position. A missing or damaged file, or
// a value that does not read, means that setting's default. The waybill list file is not touched by
// any of this.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "engine/carrier_override.h"

class QCheckBox;
class QLineEdit;
class QSettings;
class QSpinBox;
class QWidget;

namespace tarnelo {

class AppearanceSettings;
class LabelColumn;

// The INI file in the user's configuration folder the program keeps its settings in.
QString defaultSettingsPath();

// The controls whose state is kept.
struct KeptControls {
    QCheckBox* autoQuery = nullptr;      // 选择框_自动查询
    QLineEdit* interval = nullptr;       // 编辑框_自动查询 (minutes)
    QCheckBox* reminder = nullptr;       // 选择框_派件提示开关
    QCheckBox* edgeHide = nullptr;       // 选择框_靠边自动隐藏
    QCheckBox* autoRunSkip = nullptr;    // 选择框_自动查询跳过
    QSpinBox* skipMinutes = nullptr;     // 编辑框_跳过分钟
    QSpinBox* jobs = nullptr;            // 编辑框_同时查询
    QSpinBox* staleDays = nullptr;       // 编辑框_疑似滞留天数
    LabelColumn* labelColumn = nullptr;  // whether the user hid it, and its width
};

class KeptSettings : public QObject {
    Q_OBJECT

public:
    // `path` is the INI file; empty keeps nothing (every start has the defaults).
    // `windowAtRest` says whether the window stands where the user put it (not tucked away
    // at an edge or hidden), so that its position is worth keeping.
    KeptSettings(const QString& path, QWidget& window, KeptControls controls,
                 AppearanceSettings& appearance, std::function<bool()> windowAtRest);
    ~KeptSettings() override;

    // Puts the kept values on the controls and the appearance, as the user would: a box
    // is clicked, so that what hangs on it follows (靠边自动隐藏 is only set: its start state
    // follows). Runs once at start-up.
    void restoreControlsAndLook();
    // The kept window position (frame top-left), if any.
    std::optional<QPoint> keptWindowPosition() const;

    // Carriers the user chose for particular numbers (kept here, never in the list file).
    const CarrierOverrides& carrierOverrides() const { return overrides_; }
    // Names `code` as the carrier of `number`; an empty code clears the choice.
    void setCarrierOverride(const QString& number, const QString& code);

    // Writes everything now (also done on each change and when this goes away).
    void saveAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveControls();
    void saveLook();
    void saveLabelColumn();
    void saveWindowPosition();

    std::unique_ptr<QSettings> settings_;
    QPointer<QWidget> window_;
    KeptControls controls_;
    AppearanceSettings& appearance_;
    std::function<bool()> windowAtRest_;
    bool restoring_ = false;
    CarrierOverrides overrides_;
};

}  // namespace tarnelo
