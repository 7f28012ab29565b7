// Haptic feedback the game asks for by pattern, with the player's on/off switch. Backends: a recorder
// (tests and the headless report) and game-controller rumble through SDL on the desktop.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct _SDL_GameController;

namespace ff {

enum class HapticPattern { Success, HeavyImpact, SoftImpact, Warning };

// "success", "heavy impact", "soft impact", "warning".
std::string_view HapticPatternName(HapticPattern pattern);

class HapticsService {
public:
    virtual ~HapticsService() = default;

    // Plays the pattern unless haptics are switched off. Backends override Perform, not Play, so the
    // switch holds for every backend.
    virtual void Play(HapticPattern pattern);
    // Advances multi-pulse patterns; the main loop calls it once per frame with unscaled seconds
    // (haptics are not slowed by slow motion).
    virtual void Update(double unscaledDeltaSeconds);

    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool Enabled() const { return _enabled; }

protected:
    virtual void Perform(HapticPattern pattern) = 0;

private:
    bool _enabled = true;
};

// Counts every pattern played, by pattern name.
class RecordingHaptics : public HapticsService {
public:
    int Count(HapticPattern pattern) const;
    int Count(std::string_view patternName) const;
    int Total() const;
    const std::map<std::string, int, std::less<>>& Counts() const { return _counts; }
    void ClearCounts() { _counts.clear(); }

protected:
    void Perform(HapticPattern pattern) override;

private:
    std::map<std::string, int, std::less<>> _counts;
};

// One motor burst: strengths 0..65535 for the low-frequency (strong) and high-frequency (light) motors.
struct RumblePulse {
    double startSeconds;
    std::uint16_t lowMotor;
    std::uint16_t highMotor;
    std::uint32_t durationMs;
};

// Rumble on the first game controller, when there is one; also records counts like RecordingHaptics.
// Success is two short light pulses, heavy impact one strong 120 ms burst, soft impact one light 40 ms
// burst, warning three strong 70 ms buzzes close together. The SDL game-controller subsystem is started on first use; if it cannot start (or no
// controller is plugged in) patterns are still counted and nothing else happens.
class SdlRumbleHaptics : public RecordingHaptics {
public:
    SdlRumbleHaptics() = default;
    ~SdlRumbleHaptics() override;
    SdlRumbleHaptics(const SdlRumbleHaptics&) = delete;
    SdlRumbleHaptics& operator=(const SdlRumbleHaptics&) = delete;

    static std::span<const RumblePulse> PulsesFor(HapticPattern pattern);

    void Update(double unscaledDeltaSeconds) override;
    // Pulses still waiting for their start time.
    std::size_t PendingPulses() const { return _pending.size(); }

protected:
    void Perform(HapticPattern pattern) override;
    // Drives the motors; a newer burst replaces a running one, as on the device.
    virtual void Rumble(std::uint16_t lowMotor, std::uint16_t highMotor, std::uint32_t durationMs);

private:
    struct Pending {
        double at;
        RumblePulse pulse;
    };

    bool EnsureController();
    void CloseController();

    double _clock = 0.0;
    std::vector<Pending> _pending;
    bool _triedInit = false;
    bool _subsystemUp = false;
    bool _reportedNoRumble = false;
    _SDL_GameController* _controller = nullptr;
};

}  // namespace ff
