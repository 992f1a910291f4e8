// The in-memory frame buffer.
#include "scene/memory_frame_buffer.h"

namespace scene {

MemoryFrameBuffer::MemoryFrameBuffer() : MemoryFrameBuffer(screenWidth, screenHeight) {}

MemoryFrameBuffer::MemoryFrameBuffer(int width, int height) : FrameBuffer(width, height) { fill(0); }

}  // namespace scene
