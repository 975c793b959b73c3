/*
 * Keeps a few worker threads that render queued clips in the order they were added. Add pushes a
 * clip and wakes one worker; Work pops it under the mutex but renders outside it, so other workers
 * and Add are not held up meanwhile. WaitIdle watches the queue and _busy together, both guarded
 * by _mutex.
 */
#include "platform/audio/ClipRenderPool.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <system_error>

namespace cg {

int ClipRenderPool::DefaultThreadCount() {
  // hardware_concurrency may answer 0 when the count is unknown: 0 - 1 = -1 is raised to 1, while
  // 8 cores give 7, cut to 3.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 3);
}

ClipRenderPool::ClipRenderPool(int threads) {
  threads = std::max(1, threads);
  try {
    for (int i = 0; i < threads; ++i) _threads.emplace_back([this] { Work(); });
  } catch (const std::system_error& e) {
    Log::Warning(std::string("clips are made on first play: no worker thread (") + e.what() + ")");
  }
}

ClipRenderPool::~ClipRenderPool() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
    _queue.clear();
  }
  _wake.notify_all();
  for (std::thread& t : _threads) t.join();
}

void ClipRenderPool::Add(std::weak_ptr<AudioClip> clip) {
  if (_threads.empty()) return;
  {
    std::lock_guard lock(_mutex);
    if (_stop) return;
    _queue.push_back(std::move(clip));
  }
  _wake.notify_one();
}

void ClipRenderPool::WaitIdle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _queue.empty() && _busy == 0; });
}

void ClipRenderPool::Work() {
  for (;;) {
    std::weak_ptr<AudioClip> next;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
      if (_stop) return;
      next = std::move(_queue.front());
      _queue.pop_front();
      // Counted under the same lock as the pop; otherwise WaitIdle could see an empty queue and no
      // busy worker before this clip is rendered.
      ++_busy;
    }
    // The strong reference keeps the clip alive while it is made; when the game let go of it
    // meanwhile, it goes away here, on this thread, which only frees its memory.
    if (std::shared_ptr<AudioClip> clip = next.lock()) {
      try {
        clip->Render();
      } catch (const std::exception& e) {
        Log::Error("audio clip '" + clip->Name() + "' cannot be made ahead (" + e.what() + ")");
      }
    }
    {
      std::lock_guard lock(_mutex);
      --_busy;
      if (_queue.empty() && _busy == 0) _idle.notify_all();
    }
  }
}

}  // namespace cg
