#pragma once
// A few worker threads that make the samples of clips ahead of their first play, so that a game
// with a sound device neither waits for its synthesised clips at start-up nor at the first shot.
// Workers touch nothing but the clips handed to them, and a clip guards its own rendering (a
// thread that needs one being rendered waits for it), so the scene never sees another thread.
#include "platform/audio/AudioClip.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cg {

class ClipRenderPool {
 public:
  // `threads` workers (at least one). Where threads cannot be made, the pool has none and clips
  // are made on first need as without it.
  explicit ClipRenderPool(int threads = DefaultThreadCount());
  // Takes no more clips, lets the workers finish the clip each is on, and joins them.
  ~ClipRenderPool();
  ClipRenderPool(const ClipRenderPool&) = delete;
  ClipRenderPool& operator=(const ClipRenderPool&) = delete;

  // Queues a clip in order; one that is gone or rendered by the time a worker reaches it is skipped.
  void Add(std::weak_ptr<AudioClip> clip);
  // Blocks until every clip queued so far is rendered (or gone). For tests and tools.
  void WaitIdle();
  int ThreadCount() const { return static_cast<int>(_threads.size()); }

  // One less than the machine's cores, between 1 and 3: the main thread keeps a core of its own.
  static int DefaultThreadCount();

 private:
  void Work();

  std::mutex _mutex;
  std::condition_variable _wake;  // a clip was queued, or the pool stops
  std::condition_variable _idle;  // the queue ran empty and no worker is busy
  std::deque<std::weak_ptr<AudioClip>> _queue;
  int _busy = 0;
  bool _stop = false;
  std::vector<std::thread> _threads;
};

}  // namespace cg
