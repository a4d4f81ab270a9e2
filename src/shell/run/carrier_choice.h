#pragma once
// One entry of the service's carrier list, as the window shows it: the runner loads the
// list, the carrier dialog offers it.

#include <QList>
#include <QMetaType>
#include <QString>

namespace tarnelo {

struct CarrierChoice {
    QString code;
    QString name;
};

}  // namespace tarnelo

Q_DECLARE_METATYPE(QList<tarnelo::CarrierChoice>)
