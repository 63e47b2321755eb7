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
// After every step, and after every host operation inside one, the driver checks:
//  - the registry invariants (registry_invariants.hpp);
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

// Op patterns that run into faults of the plug-in known to be under repair, each kept out of the
// sessions while its flag is on, so that the fuzzer explores past them. All off by default;
// temporary: each goes once its fault is fixed.
struct KnownFaultGuards {
    // No re-instantiation of a library link: it leaves the records of the destroyed contents'
    // mapping blocks pointing at them.
    bool skipReinstantiation = false;
    // No undo of the removal of a library link, or of a block holding one: the mapping blocks
    // inside it come back without their mappings.
    bool skipUndoOfLinkedSubsystems = false;
    // No context block placed by a single add: it gets no entries for the mapping blocks its
    // context model has, and what it shows then depends on the order in which models load.
    bool skipPlacingContextBlocks = false;
    // No design model opened alone while a context model stays loaded: its contexts get entries
    // only for the rows their stored tables hold, not for every mapping block of the loaded
    // context model (rows that a new context block or a pasted mapping block never had stored).
    bool skipReopeningDesignWithContextsLoaded = false;
    // The clipboard emptied before a context block names a context model: the change drops that
    // context's entries on the clipboard's copies, and a later paste gives the copy none.
    bool clearClipboardBeforeContextModelNameChanges = false;

    // The flags named in a comma-separated list ("reinstantiation", "linked-undo",
    // "context-placement", "design-reopen", "clipboard-rename", or "all"); unknown names are
    // ignored.
    static KnownFaultGuards fromList(const std::string& names);
};

class EditingSessionDriver {
public:
    static constexpr int kOperationCount = 30;

    // Resets the host and the registry, loads the plug-in by its file name through a host session
    // and builds the world.
    explicit EditingSessionDriver(const std::string& pluginFileName, KnownFaultGuards guards = {});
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
