#pragma once
// What the level director, the movers and the scenery need from the game controller: the level
// being played, the world root, the player's health, the kill count, the win, and the two
// clean-up registers (the visibility clean-up and the garbage register of the level's objects),
// and the HUD's wave markers. The game controller implements this and publishes itself while it
// exists; the level module never reaches further into the flow or interface modules, so it is
// built and tested on its own.
namespace cg {

class LevelData;
class Node;

class LevelHost {
 public:
  // The published host, or null when there is none (nothing to report to: callers skip the step).
  static LevelHost* Current();
  // Scroll speed of the current level's world, units/s; 0 without a host, level or world.
  static float WorldSpeed();

  // The level being played or about to be played; null before one is chosen.
  virtual LevelData* CurrentLevel() const = 0;
  // Parent of the level's moving content; null when the scene has none.
  virtual Node* WorldRoot() const = 0;
  // The player's current health in this level, hit points.
  virtual float PlayerHealth() const = 0;
  // One more enemy killed in this level.
  virtual void AddEnemyKilled() = 0;
  // The last wave is cleared.
  virtual void WinLevel() = 0;
  // Tracks a thrown-off object for the visibility clean-up (deactivated once off screen).
  virtual void AddObjectToDestroy(Node* node) = 0;
  // Registers an object of the level, handed back or destroyed when the level is reset.
  virtual void AddToGarbage(Node* node) = 0;
  // The HUD marks the wave as done.
  virtual void ShowWaveDone(int waveIndex) = 0;

 protected:
  LevelHost() = default;
  ~LevelHost() = default;
  LevelHost(const LevelHost&) = delete;
  LevelHost& operator=(const LevelHost&) = delete;
  // The newest published host wins; Withdraw of a host that is not current does nothing.
  static void Publish(LevelHost* host);
  static void Withdraw(LevelHost* host);
};

}  // namespace cg
