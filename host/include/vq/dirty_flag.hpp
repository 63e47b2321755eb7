// Guard that keeps a diagram's dirty flag across changes that should not count.
#pragma once

class VQRootBD;

class PreserveBlockDiagramDirtyFlag {
public:
    explicit PreserveBlockDiagramDirtyFlag(VQRootBD* bd = nullptr) : bd_(bd) {}
    ~PreserveBlockDiagramDirtyFlag() { disable(); }
    PreserveBlockDiagramDirtyFlag(const PreserveBlockDiagramDirtyFlag&) = delete;
    PreserveBlockDiagramDirtyFlag& operator=(const PreserveBlockDiagramDirtyFlag&) = delete;

    // Remembers the flag now; disable puts it back. Nested guards on one
    // diagram each restore what they saw, so the outermost one wins.
    void enable(VQRootBD* bd);
    void enable() { enable(bd_); }
    void disable();
    bool isEnabled() const { return enabled_; }

    // True while any guard is enabled on the diagram.
    static bool isGuarded(const VQRootBD* bd);

private:
    VQRootBD* bd_;
    // Handles are never reused, so a diagram that took the place of a destroyed one is told apart.
    double handle_ = 0;
    bool enabled_ = false;
    bool saved_ = false;
};
