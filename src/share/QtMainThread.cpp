#include "cuvo/share/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace cuvo::share {

void QtMainThread::post(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void QtMainThread::postAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    // QTimer measures on the monotonic clock; a precise timer keeps the pause as given.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [delay, work = std::move(work)]() mutable {
            QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(),
                               std::move(work));
        },
        Qt::QueuedConnection);
}

} // namespace cuvo::share
