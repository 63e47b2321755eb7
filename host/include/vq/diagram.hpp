// Block diagrams (models), the diagram set and the per-diagram host records.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "vq/object.hpp"
#include "vq/string.hpp"

class VQRootBD;

struct vqBlockDiagramEditParams {
    bool packageDirty = false;
    bool isPackageDirty() const { return packageDirty; }
    static vqBlockDiagramEditParams& get(const VQRootBD* bd);
};

// A compiled diagram; it belongs to the compilation of one top model. It names that model by
// its handle, so a top model that has been closed is no longer reached.
class VQCompBD {
public:
    explicit VQCompBD(const VQRootBD* topModel = nullptr) { setTopModel(topModel); }
    // The top model of the compilation while it is loaded; null when the compiled diagram has no
    // link to one.
    VQRootBD* getTopModel() const;
    void setTopModel(const VQRootBD* m);

private:
    bool linked_ = false;
    double topModelHandle_ = 0;
};

enum class BDModelPhases : int { None = 0, Compile = 1 };

// Diagram type codes: 0 an ordinary model, 1 and 2 library diagrams.
enum VQDiagramKind : int { VQ_BD_MODEL = 0, VQ_BD_LIBRARY = 1, VQ_BD_LIBRARY2 = 2 };

class VQRootBD : public VQSVQZObjectBase {
public:
    VQRootBD(const vqsvString& name, int kind = VQ_BD_MODEL);
    ~VQRootBD() override;
    VQRootBD(const VQRootBD&) = delete;
    VQRootBD& operator=(const VQRootBD&) = delete;

    // Diagrams take their storage from the host and give it back to it, so that it can keep a
    // destroyed diagram's storage for a new one (vqhost::reuseHostAddresses).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* storage, std::size_t size) noexcept;
    static void operator delete(void*, void*) noexcept {}

    int getObjectTypeId() const override { return VQ_OBJTYPE_MODEL; }

    const vqsvString& getName() const { return name_; }
    const vqsvString& getDisplayName() const { return displayName_; }
    void setDisplayName(const vqsvString& n) { displayName_ = n; }
    double getHandle() const { return handle_; }
    // Diagram type code ("kind"): see VQDiagramKind.
    int getDiagramType() const { return kind_; }
    void setDiagramType(int kind) { kind_ = kind; }
    vqGraph* getRootGraph() const { return rootGraph_.get(); }

    // The context block through which this diagram is open as a context model;
    // null while the diagram is standalone.
    VQBlock* activeContextBlock = nullptr;

    bool isDirty() const { return dirty_; }
    void setDirty(bool d) { dirty_ = d; }

    int getSimulationStatus() const { return simStatus_; }
    void setSimulationStatus(int s) { simStatus_ = s; }
    bool isBDPhaseAtOrAfter(BDModelPhases phase) const;
    void setPhaseAtOrAfter(BDModelPhases phase, bool answer);

    // The compiled diagram of this model, or null.
    VQCompBD* getCompBd(bool) const { return compBd_.get(); }
    void setCompBd(std::unique_ptr<VQCompBD> c) { compBd_ = std::move(c); }

    // Loads a model by name when it is not loaded yet; null when it cannot be loaded.
    static VQRootBD* loadSystem(const vqsvString& name);

    // Stand-in renaming (a save under a new name); keeps the diagram set's index right.
    void rename(const vqsvString& newName);

private:
    friend struct vqBlockDiagramLoadSave;
    friend struct vqBlockDiagramEditParams;
    vqsvString name_;
    vqsvString displayName_;
    int kind_;
    double handle_;
    std::unique_ptr<vqGraph> rootGraph_;
    bool dirty_ = false;
    int simStatus_ = 0;
    bool phaseCompile_ = false;
    std::unique_ptr<VQCompBD> compBd_;
    std::unique_ptr<struct vqBlockDiagramLoadSave> loadSave_;
    mutable vqBlockDiagramEditParams editParams_;
};

// The loaded diagrams. Look-ups never load anything.
struct vqBlockDiagramSet {
    static VQRootBD* nameToBlockDiagram(const std::string& name8);
    static VQRootBD* nameToBlockDiagram(const vqsvString& name);
    static VQRootBD* nameToBlockDiagram(const std::u16string& name);
    static VQRootBD* handleToBlockDiagram(double handle);
    // Every loaded diagram, in load order.
    static std::vector<VQRootBD*> loadedDiagrams();
};

// Per-diagram context of the host; finds blocks by their local QID ("5:9").
class vqBlockDiagramContext {
public:
    virtual ~vqBlockDiagramContext() = default;
    static vqBlockDiagramContext& get(const VQRootBD* bd);
    // The base form knows no blocks.
    virtual VQBlock* findBlockFromQID(const VQRootBD* bd, std::string& localQID) const;
};

// Load/save record of a diagram.
struct vqBlockDiagramLoadSave {
    // Bit of value 1 of the state word: the diagram is being loaded or saved.
    unsigned stateWord = 0;
    int fileType = 5;

    // Read-only view; a diagram without a record reads as an all-clear record.
    static const vqBlockDiagramLoadSave* get(const VQRootBD* bd);
    // The diagram's own record, or null when it has none.
    static vqBlockDiagramLoadSave* get(VQRootBD* bd);
    static int getBDFileType(const vqBlockDiagramLoadSave* rec) { return rec ? rec->fileType : 0; }

    // Stand-in set-up: give a diagram a record, or take it away.
    static vqBlockDiagramLoadSave& ensure(VQRootBD* bd);
    static void remove(VQRootBD* bd);
};

// Marks the diagram changed without touching block modification times.
void vqbd_dirtyNotUpdatingBlockMTimes(VQRootBD* bd, bool);
