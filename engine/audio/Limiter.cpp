#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace ff {

Limiter::Limiter(int sampleRate, int channels, const LimiterSettings& settings)
    : _channels(std::max(1, channels)),
      _lookAhead(
          std::max(1, static_cast<int>(std::lround(settings.lookAheadSeconds * std::max(1, sampleRate))))),
      _ceiling(std::pow(10.0f, std::min(0.0f, settings.ceilingDb) / 20.0f)),
      _release(1.0f - std::exp(-1.0f / (std::max(1e-4f, settings.releaseSeconds) * std::max(1, sampleRate)))),
      _needs(static_cast<size_t>(_lookAhead) + 1),
      _ramp(static_cast<size_t>(_lookAhead), 1.0f),
      _rampSum(_lookAhead),
      _delay(static_cast<size_t>(_lookAhead) * static_cast<size_t>(_channels), 0.0f) {}

float Limiter::TakeLeastGain() {
    const float least = _leastGain;
    _leastGain = 1.0f;
    return least;
}

void Limiter::Process(float* samples, int frames) {
    const int ring = static_cast<int>(_needs.size());
    for (int f = 0; f < frames; ++f, ++_frame) {
        float* frame = samples + static_cast<size_t>(f) * _channels;
        float peak = 0.0f;
        for (int c = 0; c < _channels; ++c) {
            if (!std::isfinite(frame[c])) frame[c] = 0.0f;  // a broken voice must not poison the bus
            peak = std::max(peak, std::fabs(frame[c]));
        }
        const float need = peak > _ceiling ? _ceiling / peak : 1.0f;

        // The least need over this frame and the look-ahead before it.
        if (_needCount > 0 && _needs[static_cast<size_t>(_needFront)].frame < _frame - _lookAhead) {
            _needFront = (_needFront + 1) % ring;
            --_needCount;
        }
        while (_needCount > 0 &&
               _needs[static_cast<size_t>((_needFront + _needCount - 1) % ring)].gain >= need)
            --_needCount;
        _needs[static_cast<size_t>((_needFront + _needCount) % ring)] = {_frame, need};
        ++_needCount;
        const float least = _needs[static_cast<size_t>(_needFront)].gain;

        // Down at once to what the window needs, back up slowly; never above what it needs.
        _held = std::min(least, _held + (1.0f - _held) * _release);
        _rampSum += static_cast<double>(_held) - _ramp[static_cast<size_t>(_rampAt)];
        _ramp[static_cast<size_t>(_rampAt)] = _held;
        if (++_rampAt == _lookAhead) {
            _rampAt = 0;
            _rampSum = 0.0;  // summed afresh once per look-ahead, so rounding never builds up
            for (float g : _ramp) _rampSum += g;
        }
        const float gain = std::min(1.0f, static_cast<float>(_rampSum / _lookAhead));
        _leastGain = std::min(_leastGain, gain);

        float* delayed = _delay.data() + static_cast<size_t>(_delayAt) * _channels;
        for (int c = 0; c < _channels; ++c) {
            // The gain already keeps the sample under the ceiling; the clamp only takes up rounding.
            const float out = std::clamp(delayed[c] * gain, -_ceiling, _ceiling);
            delayed[c] = frame[c];
            frame[c] = out;
        }
        _delayAt = (_delayAt + 1) % _lookAhead;
    }
}

}  // namespace ff
