// The sound device for effects: static buffers made from PCM data, played once, mixed by the backend.
#pragma once

namespace platform {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
};

}  // namespace platform
