// Handing the last reference of something large to a worker.
#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace offthread {
// A catalogue of a hundred thousand entries is a few large blocks; letting go of them is quick,
// but never needs to happen between two frames: the last owner lets go on a worker.
template <class T> void release(std::shared_ptr<T> p) {
    if (p && p.use_count() == 1) (void)QtConcurrent::run([q = std::move(p)]() mutable { q.reset(); });
}

} // namespace offthread
