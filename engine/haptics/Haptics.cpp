/*
 * Turns haptic patterns into short tables of motor bursts and plays them on a game controller,
 * counting those that get through the on/off switch. Play passes to the backend's Perform, which
 * for SDL counts first, sends bursts that start at zero to Rumble at once and queues the later
 * ones. Update advances the clock and fires queued bursts as they fall due, so without it a
 * pattern stops after its first burst.
 */
#include "engine/haptics/Haptics.h"

#include <SDL.h>

#include <array>
#include <cmath>

#include "engine/core/Log.h"

namespace ff {
namespace {

constexpr std::uint16_t Light = 0x5000;
constexpr std::uint16_t Strong = 0xFFFF;

// A double tick on the light motor reads as "well done"; the gap is long enough to feel two pulses.
constexpr std::array<RumblePulse, 2> SuccessPulses = {{{0.0, 0, Light, 45}, {0.11, 0, Light, 45}}};
constexpr std::array<RumblePulse, 1> HeavyPulses = {{{0.0, Strong, 0x8000, 120}}};
constexpr std::array<RumblePulse, 1> SoftPulses = {{{0.0, 0, Light, 40}}};
// An alarm, unlike any reward: three strong buzzes, quick enough to feel urgent.
constexpr std::array<RumblePulse, 3> WarningPulses = {{{0.0, Strong, 0, 70}, {0.14, Strong, 0, 70}, {0.28, Strong, 0, 70}}};

}  // namespace

// These strings are also the keys RecordingHaptics counts under, so a changed name changes what
// Count finds by text.
std::string_view HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::Success: return "success";
    case HapticPattern::HeavyImpact: return "heavy impact";
    case HapticPattern::SoftImpact: return "soft impact";
    case HapticPattern::Warning: return "warning";
    }
    return "unknown";
}

void HapticsService::Play(HapticPattern pattern) {
    if (_enabled) Perform(pattern);
}

void HapticsService::Update(double) {}

void RecordingHaptics::Perform(HapticPattern pattern) {
    auto name = HapticPatternName(pattern);
    auto it = _counts.find(name);
    if (it == _counts.end()) it = _counts.emplace(std::string(name), 0).first;
    ++it->second;
}

int RecordingHaptics::Count(HapticPattern pattern) const { return Count(HapticPatternName(pattern)); }

int RecordingHaptics::Count(std::string_view patternName) const {
    auto it = _counts.find(patternName);
    return it == _counts.end() ? 0 : it->second;
}

int RecordingHaptics::Total() const {
    int total = 0;
    for (const auto& [name, count] : _counts) total += count;
    return total;
}

// The controller is closed before the subsystem it came from is shut down; the shutdown is skipped
// unless this object's own start succeeded.
SdlRumbleHaptics::~SdlRumbleHaptics() {
    CloseController();
    if (_subsystemUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::span<const RumblePulse> SdlRumbleHaptics::PulsesFor(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::Success: return SuccessPulses;
    case HapticPattern::HeavyImpact: return HeavyPulses;
    case HapticPattern::SoftImpact: return SoftPulses;
    case HapticPattern::Warning: return WarningPulses;
    }
    return {};
}

void SdlRumbleHaptics::Perform(HapticPattern pattern) {
    RecordingHaptics::Perform(pattern);
    // The newest pattern wins: the rest of an older double pulse would blur the new feedback.
    _pending.clear();
    for (const auto& pulse : PulsesFor(pattern)) {
        // Start times are offsets from the clock at the moment of play: Success at clock 2.0
        // rumbles now and queues its second tick for 2.11.
        if (pulse.startSeconds <= 0.0)
            Rumble(pulse.lowMotor, pulse.highMotor, pulse.durationMs);
        else
            _pending.push_back({_clock + pulse.startSeconds, pulse});
    }
}

void SdlRumbleHaptics::Update(double unscaledDeltaSeconds) {
    // Switching haptics off drops waiting bursts, so none fires late when they are switched on
    // again.
    if (!Enabled()) {
        _pending.clear();
        return;
    }
    // A NaN or infinite step would spoil the clock for good and a negative one would turn it back,
    // so they add nothing.
    if (std::isfinite(unscaledDeltaSeconds) && unscaledDeltaSeconds > 0.0) _clock += unscaledDeltaSeconds;
    // The scan stops at the first burst not yet due, so the queue must be in start order, which
    // the order of the pulse tables gives it.
    size_t due = 0;
    while (due < _pending.size() && _pending[due].at <= _clock) ++due;
    // Copy first: Rumble is virtual and may play a new pattern, which rewrites the queue.
    std::vector<Pending> fire(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(due));
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(due));
    for (const auto& p : fire) Rumble(p.pulse.lowMotor, p.pulse.highMotor, p.pulse.durationMs);
}

bool SdlRumbleHaptics::EnsureController() {
    // One attempt for the object's lifetime: after a failed start, later calls return false
    // without trying or logging again.
    if (!_triedInit) {
        _triedInit = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Info(std::string("Haptics: game controllers unavailable, rumble is off (") + SDL_GetError() +
                      ")");
            return false;
        }
        _subsystemUp = true;
    }
    if (!_subsystemUp) return false;
    // An unplugged controller is closed here, so the search below can pick up another in the same
    // call.
    if (_controller && !SDL_GameControllerGetAttached(_controller)) CloseController();
    if (_controller) return true;
    // Controllers come and go; look again whenever none is open.
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count && !_controller; ++i) {
        if (SDL_IsGameController(i)) _controller = SDL_GameControllerOpen(i);
    }
    if (_controller) _reportedNoRumble = false;
    return _controller != nullptr;
}

void SdlRumbleHaptics::CloseController() {
    if (_controller) SDL_GameControllerClose(_controller);
    _controller = nullptr;
}

void SdlRumbleHaptics::Rumble(std::uint16_t lowMotor, std::uint16_t highMotor, std::uint32_t durationMs) {
    if (!EnsureController()) return;
    // Logs once per opened controller, because opening another clears the flag.
    if (SDL_GameControllerRumble(_controller, lowMotor, highMotor, durationMs) != 0 && !_reportedNoRumble) {
        _reportedNoRumble = true;
        Log::Info(std::string("Haptics: controller cannot rumble (") + SDL_GetError() + ")");
    }
}

}  // namespace ff
