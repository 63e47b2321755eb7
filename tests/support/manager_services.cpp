/*
 * Builds the table of callbacks through which a host session reaches the manager, each passing its
 * arguments on unchanged.
 */
#include "manager_services.hpp"

#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap::test {

vqhost::PluginServices managerServices() {
    // The manager is fetched at each call, as the host's own code does.
    auto manager = [] { return BlkMapManager::getInstance(); };
    vqhost::PluginServices s;
    // Capturing by value matters: the callbacks outlive this function's local, and the copied
    // lambda holds no state, so no manager pointer is kept between calls.
    s.preModelSave = [manager](VQRootBD* bd, const vqsvString& oldName, const vqsvString& newName) {
        return manager()->PreModelSave(bd, oldName, newName);
    };
    s.postModelSave = [manager](VQRootBD* bd, const vqsvString& oldName, const vqsvString& newName) {
        return manager()->PostModelSave(bd, oldName, newName);
    };
    s.checkModelCloseAccess = [manager](VQRootBD* bd) { return manager()->checkModelCloseAccess(bd); };
    s.checkBlockDeleteAccess = [manager](const VQBlock* b) { return manager()->checkBlockDeleteAccess(b); };
    // The drag and clone callbacks return nothing; the block set is handed on as a pointer and not
    // kept here.
    s.startDragAndDrop = [manager](vqhost::BlockSet* blocks) { manager()->startDragAndDrop(blocks); };
    s.endDragAndDrop = [manager](vqhost::BlockSet* blocks) { manager()->endDragAndDrop(blocks); };
    s.startCustomClone = [manager](vqhost::BlockSet* blocks) { manager()->startCustomClone(blocks); };
    s.endCustomClone = [manager](vqhost::BlockSet* blocks) { manager()->endCustomClone(blocks); };
    return s;
}

}  // namespace zqk::blkmap::test
