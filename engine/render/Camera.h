// The scene's eye: a perspective camera on a game object, with the matrices the renderer draws with and the
// conversions between world points and screen pixels that gameplay and the canvas use.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ff {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The camera looks along its transform's forward (+Z) with +X to the right of the screen and +Y up. The
// world is left-handed (+X right, +Y up, +Z forward), so ViewMatrix() mirrors Z into the usual OpenGL view
// space (looking down -Z): its determinant is -1, and a renderer that culls back faces must take front faces
// as clockwise with it. Scale on the camera's transform is ignored.
class Camera : public Component {
    FF_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // On a screen narrower than this (width / height) the camera keeps the width of view it has at this
    // aspect and sees more above and below instead, so a tall phone is shown the whole field rather than
    // a slice of it [Limit: 0 to 4; 0: the vertical field of view holds at every aspect].
    float fitWidthAspect = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClip", nearClip);
        v("farClip", farClip);
        v("fitWidthAspect", fitWidthAspect);
    }

    // The screen every camera draws to, in pixels (default 1080x1920, a portrait phone). A size that is not
    // positive is refused with an error line and the previous size stays.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();
    static float Aspect() { return static_cast<float>(ScreenWidth()) / static_cast<float>(ScreenHeight()); }

    // The vertical field of view drawn with on the current screen (fieldOfView, widened by fitWidthAspect).
    float ViewFieldOfView() const;
    // OpenGL conventions: view space looks down -Z, clip depth runs from -1 (near) to 1 (far).
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // x, y: the pixel the point lands on (origin bottom-left); z: its depth in world units along the view
    // direction, negative behind the camera. Behind the camera x and y are mirrored through the centre, as
    // the projection maps them: check z > 0 before placing anything on screen.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The ray from the near plane through a pixel (origin bottom-left), pointing away from the camera.
    Ray ScreenPointToRay(Vec2 pixel) const;
    Ray ScreenPointToRay(Vec3 pixel) const { return ScreenPointToRay(Vec2(pixel.x, pixel.y)); }

    // The first active, enabled camera whose object is tagged "MainCamera", else the first active, enabled
    // camera (in the order they woke), else null.
    static Camera* main();

    void Awake() override;
    void OnDestroy() override;
    ~Camera() override;

private:
    struct Lens {
        float fovRadians, nearClip, farClip;
    };
    // The projection settings made usable: a broken field of view or clip range gives one error line (until
    // it is fixed) and is clamped, so the matrices never hold NaN or infinity.
    Lens UsableLens() const;
    Lens Widened(Lens lens) const;
    void Unlist();

    mutable bool _reportedBadLens = false;
    bool _listed = false;
};

// Registers Camera with the component registry so scene files can create it.
void RegisterCameraComponents();

}  // namespace ff
