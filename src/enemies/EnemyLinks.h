#pragma once
// What the enemy module needs from the rest of the game, in one place: the player's record (the
// weapon's damage on vulnerable parts, the damage multiplier), the HUD's damage numbers and wave
// bar, the sound and vibration switches, the destruction sound, the death camera, the world
// scroll hold, the clean-up registers and the combat module's effect templates. Every call is a
// guard: a missing controller skips its step, so units work in small test scenes.
#include <glm/glm.hpp>

namespace cg {

class Node;
class ParticleSystem;
class Runtime;

namespace enemy_links {

// The current weapon's damage on vulnerable parts; `fallback` without a weapon.
float VulnerableWeaponDamage(float fallback);
// The player's damage multiplier (1 without a record).
float PlayerDamageMultiplier();
void SpawnDamageText(const glm::vec3& worldPosition, float damage);
void ControlEnemyHealthBar();
bool SoundOn();
bool VibroOn();
void PlayDestructionSound();
void HeavyHaptic(Runtime& runtime);
// The death camera flies to `node`.
void WatchDeath(Node* node);
bool IsDeathCam();
void DelayWorldScroll(float seconds);
// The visibility clean-up and the garbage register of the level.
void AddObjectToDestroy(Node* node);
void AddToGarbage(Node* node);
// Parent of the level's moving content; null without one.
Node* WorldRoot();
// The blood effect template, and the shell-casing effect of enemy guns; null without them.
Node* BloodTemplate();
Node* ShellTemplate();
// The player's movement in this frame.
glm::vec3 PlayerDeltaMovement();
// Sets the damage of an enemy bullet; false when the node carries none.
bool SetBulletDamage(Node* bullet, float damage);

}  // namespace enemy_links
}  // namespace cg
