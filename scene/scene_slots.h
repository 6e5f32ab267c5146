#pragma once
// The scene's picture layers as the script sees them: how many image slots exist, whether the
// composed picture must be rebuilt, and the cinema-scope bars drawn over the background.

class CSceneSlots {
public:
    static constexpr int kDefaultSlots = 10;
    static constexpr int kScopeFull = 255;
    static constexpr int kScopeStep = 10;  // growth of the bars a frame while they slide

    // A new play: `count` empty slots, the bars away.
    void Create(int count);
    void Release();
    int Count() const { return count_; }

    // The bars shown (on) or hidden; `immediate` puts them at full height (or away) at once
    // instead of sliding.
    void SetScope(bool on, bool immediate);
    // One frame of the slide toward the target.
    void StepScope();
    int ScopeLevel() const { return scopeLevel_; }
    int ScopeTarget() const { return scopeTarget_; }

    int sceneChanged = 0;  // the composed picture must be rebuilt

private:
    int count_ = 0;
    int scopeLevel_ = 0;
    int scopeTarget_ = 0;
};
