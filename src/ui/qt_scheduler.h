// Binds each named timer of the station to a QTimer on the UI thread.
#pragma once

#include <QObject>
#include <QTimer>

#include <vector>

#include "core/timing/scheduler.h"

namespace darvent {

class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr) : QObject(parent) {}

protected:
    void arm(Timer& timer) override;
    void disarm(Timer& timer) override;

private:
    QTimer* qtimerFor(Timer& timer);
    std::vector<QTimer*> m_qtimers; // by timer index
};

} // namespace darvent
