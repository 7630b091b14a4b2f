#pragma once
// An OpenGL ES 2 context on an off-screen pbuffer through EGL's surfaceless Mesa platform: no display
// needed. Made current on construction; ok() is false (with the reason) when the machine has none.
#include <string>

class EglPbuffer {
public:
    EglPbuffer(int width, int height);
    ~EglPbuffer();
    EglPbuffer(const EglPbuffer&) = delete;
    EglPbuffer& operator=(const EglPbuffer&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
};
