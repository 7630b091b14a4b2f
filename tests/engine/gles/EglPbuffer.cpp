/*
 * Acquires display, config, surface and context in that order, since each call needs the handles
 * before it. The first step to fail puts its reason in error_ and returns from the constructor.
 * The display and surface are stored as soon as they are usable, so the destructor can release a
 * half-built object. context_ is set last, once the context is current, which is what makes ok()
 * true.
 */
#include "tests/engine/gles/EglPbuffer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

EglPbuffer::EglPbuffer(int width, int height) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error_ = "EGL has no eglGetPlatformDisplayEXT";
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error_ = "no surfaceless EGL display";
        return;
    }
    display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call also succeeds when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0) {
        error_ = "no EGL config for an ES 2 pbuffer";
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        error_ = "cannot create an EGL pbuffer";
        return;
    }
    surface_ = surface;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        error_ = "cannot make an ES 2 context current";
        // context_ is still null here, so the destructor would not free this context; the surface
        // is left to it.
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        return;
    }
    context_ = context;
}

EglPbuffer::~EglPbuffer() {
    if (!display_) return;
    // Unbinding comes first because EGL defers destroying a context or surface that is still
    // current. It clears whatever is current on this thread, so destroy the old pbuffer before
    // constructing its replacement.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
    // No eglTerminate: Mesa then unloads its driver with a few small allocations still held, which the
    // leak checker reports from an unknown module; the display stays initialised until the process ends.
}
