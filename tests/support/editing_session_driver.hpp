// Whole editing sessions through the host, decided by bytes: the session fuzz target and the random
// editing sequences test both drive the plug-in through this driver.
//
// Every session starts from a full reset on the same small world: a design model "top" (a gain of
// four outputs, a subsystem with a QID space of its own holding a gain, a model reference to the
// model "ref", two observer references naming "ctx" and an injector reference naming "ctx2"), the
// context models "ctx" and "ctx2" (mapping blocks of each type, a subsystem with its own QID space
// holding a port, a subsystem linked to the library "lib" whose block holds a port and a gain), all
// saved once.
//
// Each step reads three bytes: the operation (byte % kOperationCount), then two arguments that pick
// the blocks, models and values it works on. The operations keep their numbers, so a saved input
// keeps meaning the same steps; new ones are added at the end.
//
// After every host operation the driver checks the registry invariants (registry_invariants.hpp);
// after every step it checks them again, and:
//  - that no mapping the user sees disappears or changes, unless one of its two blocks was removed
//    or destroyed, its model closed, or the mapping reset legitimately (a new model name of a
//    model reference it reaches through, a new context model name of its context); a renumbering
//    changes the mapped element's string as the identifier changed;
//  - that a copy in the model of its source maps, in each context, what its source maps;
// and, in the operations that close models, that a round trip (every model saved, closed and
// opened again in a chosen order) brings back exactly what was saved, and that a model closed
// without saving after such a checkpoint, and opened again, brings back what the checkpoint had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zqk::blkmap::test {

class EditingSessionDriver {
public:
    // The operations by number; the numbers are those of saved inputs.
    enum Operation : std::uint8_t {
        PlaceMappingBlock = 0,
        PlaceContext = 1,
        Map = 2,
        Copy = 3,
        Paste = 4,
        DragCopy = 5,
        CustomClone = 6,
        Remove = 7,
        Undo = 8,
        Destroy = 9,
        ClearUndoHistory = 10,
        ClearClipboard = 11,
        Renumber = 12,
        PlainParameter = 13,
        ModelReferenceName = 14,
        ContextModelName = 15,
        NameSignal = 16,
        LabelSignal = 17,
        SwitchContext = 18,
        Save = 19,
        SaveAs = 20,
        SaveAndClose = 21,
        CloseWithoutSaving = 22,
        Open = 23,
        Checkpoint = 24,
        Discard = 25,
        Instantiate = 26,
        Reinstantiate = 27,
        BreakLink = 28,
        Compile = 29,
    };
    static constexpr int kOperationCount = 30;
    // The most steps an input of the session fuzz target runs.
    static constexpr std::size_t kMaxInputSteps = 64;

    // Resets the host and the registry, loads the plug-in by its file name through a host session
    // and builds the world.
    explicit EditingSessionDriver(const std::string& pluginFileName);
    // Closes everything and resets the host and the registry; the final checks (no entry outlives
    // its records, no diagnostic or host array leaks) run in finish().
    ~EditingSessionDriver();
    EditingSessionDriver(const EditingSessionDriver&) = delete;
    EditingSessionDriver& operator=(const EditingSessionDriver&) = delete;

    // One step; nothing happens once a check failed.
    void step(std::uint8_t operation, std::uint8_t a, std::uint8_t b);
    // Steps for the input read three bytes at a time (a short tail is padded with zeros), at most
    // maxSteps of them.
    void run(const std::uint8_t* data, std::size_t size, std::size_t maxSteps);
    // The checks at the end of a session: a last round trip, then every model closed, the
    // registry cleared, and nothing left behind.
    void finish();

    bool failed() const;
    // What broke, first failure only.
    const std::string& failure() const;
    // The steps so far, one line each, with what each did.
    const std::vector<std::string>& trail() const;
    // The trail and the failure as one readable report.
    std::string report() const;

    // The name of an operation number, for reports and corpus tools.
    static const char* operationName(int operation);

private:
    class World;
    std::unique_ptr<World> world_;
};

}  // namespace zqk::blkmap::test
