#pragma once
// The scene's zoom windows: magnified parts of the composed picture drawn over it, each with its
// own rectangles and their tweens. The scene creates them with each play.

#include <vector>

#include "scene/image_slot.h"
#include "scene/object_control.h"

class CDirectDrawSurface;

class CSceneZooms {
public:
    static constexpr int kDefaultZooms = 5;
    // Each window copies a screen-sized picture every frame; more than this is refused.
    static constexpr int kMaxZooms = 16;

    CSceneZooms();
    ~CSceneZooms();

    void SetServices(const ImageServices* services) { services_ = services; }

    // `count` windows (a negative count is 0, at most kMaxZooms), each hidden, showing the whole
    // scene in (580, 430, 200, 150).
    void Create(int count);
    void Release();
    int Count() const { return static_cast<int>(zooms_.size()); }
    ZoomObject* Get(int n);

    // Each window's picture from `scene` (the composed slots), drawn onto `target`, then its
    // tweens stepped: a frame in which the scene is drawn twice steps them twice.
    void DrawZooms(CDirectDrawSurface& target, CDirectDrawSurface& scene);

    const CObjectControl& Control() const { return control_; }

private:
    const ImageServices* services_ = nullptr;
    CObjectControl control_;
    std::vector<ZoomObject> zooms_;
};
