#pragma once
// The scene's zoom windows: magnified parts of the composed picture drawn over it. The objects
// themselves come with the zoom commands; the scene creates and releases them with each play.

class CSceneZooms {
public:
    static constexpr int kDefaultZooms = 5;

    void Create(int count) { count_ = count < 0 ? 0 : count; }
    void Release() { count_ = 0; }
    int Count() const { return count_; }

private:
    int count_ = 0;
};
