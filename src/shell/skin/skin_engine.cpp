#include "shell/skin/skin_engine.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

#include "shell/skin/skin_frame.h"
#include "shell/skin/skin_painting.h"

namespace tarnelo {

namespace {

// Larger picture files are refused: the picture is decoded whole on the window thread.
constexpr qint64 kMaxPictureFileBytes = 50 * 1024 * 1024;

QImage readPicture(const QString& file) {
    // Only a regular file (or a link to one): opening a FIFO would wait for a writer, a
    // device could give bytes without end, and either would hang the window.
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > kMaxPictureFileBytes) {
        return {};
    }
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read();
}

// Controls whose own base colour would cover the background.
bool hasBackdrop(const QWidget* widget) {
    return qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

}  // namespace

QColor colourFromBgr(quint32 bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

SkinEngine::SkinEngine(QObject* parent)
    : QObject(parent),
      pictureMode_(kPictureModeTile),
      backgroundColour_(QGuiApplication::palette().color(QPalette::Button)),
      accent_(colourFromBgr(kDefaultAccentBgr)) {}

SkinEngine::~SkinEngine() {
    for (auto it = roles_.cbegin(); it != roles_.cend(); ++it) {
        it.key()->removeEventFilter(this);
    }
}

void SkinEngine::skinWindow(QWidget& window, int captionHeight) {
    if (skinnedWindowOf(&window) != nullptr) {
        return;
    }
    const bool visible = window.isVisible();
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    if (visible) {
        window.show();  // changing the flags hid it
    }
    // The buttons may be drawn while the program ends, after the engine has gone.
    auto accent = [engine = QPointer<SkinEngine>(this)] {
        return engine != nullptr ? engine->accentColour() : colourFromBgr(kDefaultAccentBgr);
    };
    SkinnedWindow skinned;
    skinned.window = &window;
    skinned.frame = new SkinFrame(window, captionHeight, std::move(accent));
    windows_.push_back(skinned);
    connect(&window, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(windows_, [gone](const SkinnedWindow& entry) {
            return entry.window == nullptr || entry.window == gone;
        });
    });
    enrol(&window, Role::kWindow);
    applyTextColour(window);
    if (backdropEnabled_) {
        applyBackdrop(window);
    }
    window.update();
}

bool SkinEngine::setSkinBackground(const SkinBackgroundChange& change) {
    const bool pictureGiven = !change.pictureFile.isEmpty() || !change.pictureBytes.isEmpty();
    QImage picture;
    if (pictureGiven) {
        picture = change.pictureFile.isEmpty() ? QImage::fromData(change.pictureBytes)
                                               : readPicture(change.pictureFile);
        if (picture.isNull()) {
            return false;
        }
    }
    accent_ = change.accent.value_or(colourFromBgr(kDefaultAccentBgr));
    if (pictureGiven) {
        picture_ = picture;
        pictureMode_ = change.pictureMode.value_or(kPictureModeTile);
        backgroundColour_ =
            change.colour.value_or(averageColour(picture_, kBackgroundColourSamples));
    } else if (change.colour.has_value()) {
        picture_ = QImage();
        backgroundColour_ = *change.colour;
    }
    for (const SkinnedWindow& skinned : windows_) {
        if (skinned.window != nullptr) {
            applyTextColour(*skinned.window);
        }
    }
    repaintAll();
    emit backgroundChanged();
    return true;
}

void SkinEngine::setControlBackdrop(bool enabled, int opacity) {
    backdropEnabled_ = enabled;
    backdropOpacity_ = std::clamp(opacity, 0, 255);
    for (const SkinnedWindow& skinned : windows_) {
        if (skinned.window != nullptr) {
            applyBackdrop(*skinned.window);
        }
    }
}

void SkinEngine::applyBackdrop(QWidget& window) {
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Pop-ups (a combo box's list) are windows of their own and keep their colours.
        if (!hasBackdrop(control) || control->window() != &window ||
            control->property("skinBaseColour").isValid()) {
            continue;
        }
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, backdropEnabled_
                                             ? QColor(255, 255, 255, backdropOpacity_)
                                             : QGuiApplication::palette().color(QPalette::Base));
        control->setPalette(palette);
    }
}

void SkinEngine::applyTextColour(QWidget& window) {
    // Set on the window, the colour reaches every control that has not chosen its own
    // (the waybill box's chosen text colour stays).
    const QColor text = isDarkColour(backgroundColour_)
                            ? QColor(Qt::white)
                            : QGuiApplication::palette().color(QPalette::WindowText);
    const auto recolour = [&text](QWidget& widget) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        widget.setPalette(palette);
    };
    recolour(window);
    // A control under a style sheet of its own keeps the palette it was polished with
    // instead of following the window's, so it is told directly.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->window() == &window && !control->property("skinTextColour").isValid() &&
            control->palette().color(QPalette::WindowText) != text) {
            recolour(*control);
        }
        // A tick or a radio dot is drawn in the text colour on the box's own light base:
        // it keeps the dark one, or a ticked box would look empty over a dark background.
        if (qobject_cast<QCheckBox*>(control) != nullptr ||
            qobject_cast<QRadioButton*>(control) != nullptr) {
            QPalette palette = control->palette();
            palette.setColor(QPalette::Text, QGuiApplication::palette().color(QPalette::Text));
            control->setPalette(palette);
        }
        // So are a spin box's arrows, on its light button face; its number, in its own
        // line edit, follows the background like any other text.
        if (qobject_cast<QAbstractSpinBox*>(control) != nullptr) {
            QPalette palette = control->palette();
            palette.setColor(QPalette::WindowText,
                             QGuiApplication::palette().color(QPalette::WindowText));
            palette.setColor(QPalette::ButtonText,
                             QGuiApplication::palette().color(QPalette::ButtonText));
            control->setPalette(palette);
        }
    }
}

void SkinEngine::skinGroupFrame(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    control->setAutoFillBackground(false);
    enrol(control,
          qobject_cast<QTabWidget*>(control) != nullptr ? Role::kTabFrame : Role::kGroupFrame);
}

void SkinEngine::skinLabel(QLabel* label) {
    if (label == nullptr) {
        return;
    }
    label->setAutoFillBackground(false);
    enrol(label, Role::kLabel);
}

void SkinEngine::skinButton(QAbstractButton* button, const QPixmap& picture) {
    if (button == nullptr) {
        return;
    }
    button->setAttribute(Qt::WA_Hover);
    if (picture.isNull()) {
        pictures_.remove(button);
        enrol(button, Role::kPlainButton);
    } else {
        // Drawn at the button's size on every repaint, so scaled down once here.
        const qreal ratio = button->devicePixelRatioF();
        QPixmap sized = picture.scaled(button->rect().adjusted(2, 2, -2, -2).size() * ratio,
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
        sized.setDevicePixelRatio(ratio);
        pictures_.insert(button, sized);
        enrol(button, Role::kPictureButton);
    }
}

void SkinEngine::setControlTextColour(QWidget* control, const QColor& colour) {
    if (control == nullptr) {
        return;
    }
    QWidget* target = control;
    if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->lineEdit()) {
        target = combo->lineEdit();
    }
    QPalette palette = target->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    target->setPalette(palette);
    control->setProperty("skinTextColour", colour);
}

void SkinEngine::setControlBase(QWidget* control, const QColor& colour) {
    if (control == nullptr) {
        return;
    }
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
    control->setProperty("skinBaseColour", colour);
}

void SkinEngine::enrol(QWidget* widget, Role role) {
    const bool known = roles_.contains(widget);
    roles_.insert(widget, role);
    if (known) {
        widget->update();
        return;
    }
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) {
        roles_.remove(gone);
        pictures_.remove(gone);
    });
    // Presses on frames and labels in the caption band drag the window like the band itself.
    if (role == Role::kGroupFrame || role == Role::kTabFrame || role == Role::kLabel) {
        if (SkinnedWindow* skinned = skinnedWindowOf(widget)) {
            skinned->frame->addPassThrough(widget);
        }
    }
    widget->update();
}

SkinEngine::SkinnedWindow* SkinEngine::skinnedWindowOf(const QWidget* widget) {
    const QWidget* window = widget->window();
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [window](const auto& entry) { return entry.window == window; });
    return it != windows_.end() ? &*it : nullptr;
}

void SkinEngine::repaintAll() {
    for (SkinnedWindow& skinned : windows_) {
        skinned.background = QPixmap();  // laid out again at the next paint
        if (skinned.window != nullptr && skinned.window->isVisible()) {
            skinned.window->update();
        }
    }
    for (auto it = roles_.cbegin(); it != roles_.cend(); ++it) {
        if (auto* widget = qobject_cast<QWidget*>(it.key()); widget->isVisible()) {
            widget->update();
        }
    }
}

bool SkinEngine::eventFilter(QObject* watched, QEvent* event) {
    const auto it = roles_.constFind(watched);
    if (it == roles_.cend()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Paint:
            return paint(widget, it.value(), static_cast<QPaintEvent*>(event)->rect());
        case QEvent::Enter:
        case QEvent::Leave:
            if (it.value() == Role::kPictureButton || it.value() == Role::kPlainButton) {
                widget->update();
            }
            return false;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
            widget->update(0, 0, widget->width(), kTitleStripHeight);
            return false;
        default:
            return false;
    }
}

bool SkinEngine::paint(QWidget* widget, Role role, const QRect& exposed) {
    switch (role) {
        case Role::kWindow: {
            SkinnedWindow* skinned = skinnedWindowOf(widget);
            if (skinned == nullptr) {
                return false;
            }
            if (!picture_.isNull() && skinned->background.size() != widget->size()) {
                skinned->background = backgroundForSize(picture_, pictureMode_, widget->size());
            }
            QPainter painter(widget);
            paintSkinnedWindow(painter, *widget,
                               picture_.isNull() ? QPixmap() : skinned->background,
                               backgroundColour_, accent_, exposed);
            return false;  // the window's own painting, if any, goes on top
        }
        case Role::kGroupFrame: {
            auto* box = qobject_cast<QGroupBox*>(widget);
            if (box == nullptr || box->isCheckable()) {
                return false;  // drawn by its style, which knows its tick box
            }
            if (groupFrameReached(*box, exposed)) {
                QPainter painter(box);
                paintGroupFrame(painter, *box, accent_, exposed);
            }
            return true;
        }
        case Role::kTabFrame: {
            const auto& tabs = *static_cast<QTabWidget*>(widget);
            if (tabFrameReached(tabs, exposed)) {
                QPainter painter(widget);
                paintTabFrame(painter, tabs, accent_, exposed);
            }
            return true;
        }
        case Role::kLabel:
            return false;
        case Role::kPictureButton:
        case Role::kPlainButton: {
            auto* button = static_cast<QAbstractButton*>(widget);
            QPainter painter(button);
            if (role == Role::kPictureButton) {
                paintPictureButton(painter, *button, pictures_.value(button), accent_);
            } else {
                paintPlainButton(painter, *button, accent_);
            }
            return true;
        }
    }
    return false;
}

}  // namespace tarnelo
