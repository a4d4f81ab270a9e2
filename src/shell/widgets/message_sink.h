#pragma once
// Every message box the window shows goes through this interface, so a test can answer
// and record them instead of a person.

#include <QString>

class QWidget;

namespace tarnelo {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // An information box with an OK button.
    virtual void information(QWidget* parent, const QString& text, const QString& caption) = 0;
    // An error box with an OK button; sinks that do not tell the kinds apart record it as
    // information.
    virtual void error(QWidget* parent, const QString& text, const QString& caption) {
        information(parent, text, caption);
    }
    // A question box with Yes and No; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& caption) = 0;
};

// The real boxes, modal over `parent`.
class QtMessageSink : public MessageSink {
public:
    void information(QWidget* parent, const QString& text, const QString& caption) override;
    void error(QWidget* parent, const QString& text, const QString& caption) override;
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) override;
};

}  // namespace tarnelo
