#!/usr/bin/env python3
"""Writes the seed corpus of the session target: one short editing session per operation family.

Each step is three bytes (operation, two arguments), as tests/support/editing_session_driver.hpp
reads them; the operation numbers are the driver's. Files are named by the start of their SHA-1,
so running the script again changes nothing unless a session changes.

    fuzz/session_seeds.py            # writes fuzz/corpus/session/
"""
import hashlib
import pathlib

PLACE_MAPPING, PLACE_CONTEXT, MAP, COPY, PASTE, DRAG, CLONE, REMOVE, UNDO, DESTROY = range(10)
CLEAR_UNDO, CLEAR_CLIPBOARD, RENUMBER, PARAMETER, MODEL_NAME, CONTEXT_MODEL_NAME = range(10, 16)
SIGNAL_NAME, SIGNAL_LABEL, SWITCH, SAVE, SAVE_AS, SAVE_CLOSE, CLOSE, OPEN = range(16, 24)
CHECKPOINT, DISCARD, INSTANTIATE, REINSTANTIATE, BREAK_LINK, COMPILE = range(24, 30)
DESIGN, REFERENCED, CONTEXT, CONTEXT2 = range(4)


def mapping(target, context, block):
    """A map step: the element (0-8), the context block and the mapping block by index."""
    return (MAP, (target << 3) | context, block)


SESSIONS = {
    "place and map every element": [
        (PLACE_MAPPING, 0, 0), (PLACE_MAPPING, 1, 1), (PLACE_MAPPING, 2, 2), (PLACE_MAPPING, 3, 0),
        *[mapping(t, t % 3, t) for t in range(9)], (CHECKPOINT, 0, 0), (CHECKPOINT, 1, 0)],
    "copies": [
        mapping(0, 0, 0), mapping(1, 1, 1), (COPY, 0, 0), (PASTE, 0, 0), (PASTE, 1, 0), (PASTE, 2, 0),
        (COPY, 2, 0), (PASTE, 0, 0), (DRAG, 0, 0), (CLONE, 3, 1), (CLONE, 1, 0), (CLEAR_CLIPBOARD, 0, 0)],
    "removal, undo, destroy": [
        mapping(2, 0, 0), (REMOVE, 0, 0), (REMOVE, 1, 0), (UNDO, 0, 0), (REMOVE, 2, 0), (DESTROY, 1, 0),
        (UNDO, 0, 0), (DESTROY, 0, 1), (REMOVE, 0, 1), (CLEAR_UNDO, 0, 0)],
    "renumbering and discards": [
        mapping(5, 0, 0), mapping(7, 1, 1), (RENUMBER, 0, 0), (RENUMBER, 1, 0), (RENUMBER, 3, 0),
        (DISCARD, DESIGN, 0), (RENUMBER, 5, 0), (CLOSE, CONTEXT, 0), (OPEN, CONTEXT, 0),
        (RENUMBER, 2, 0), (SAVE, DESIGN, 0), (CHECKPOINT, 1, 0)],
    "parameters and signals": [
        mapping(7, 0, 0), mapping(6, 1, 1), (PARAMETER, 0, 3), (MODEL_NAME, 0, 1), (MODEL_NAME, 0, 0),
        (CONTEXT_MODEL_NAME, 0, 1), (CONTEXT_MODEL_NAME, 2, 2), (SIGNAL_NAME, 0, 1), (SIGNAL_LABEL, 1, 2)],
    "a context model open in a context": [
        mapping(0, 0, 0), (SWITCH, 0, 0), (PLACE_MAPPING, 0, 0), (REMOVE, 1, 0), (CONTEXT_MODEL_NAME, 0, 1),
        (SWITCH, 2, 0), (SWITCH, 0, 1), (SWITCH, 1, 1), (CHECKPOINT, 0, 0)],
    "saves, closes and opens": [
        mapping(1, 0, 0), (SAVE, CONTEXT, 0), (SAVE_AS, DESIGN, 0), (SAVE_AS, CONTEXT, 1),
        (SAVE_CLOSE, CONTEXT, 0), (OPEN, CONTEXT, 0), (SAVE_AS, CONTEXT, 1), (CLOSE, CONTEXT2, 0),
        (OPEN, CONTEXT2, 0), (SAVE_AS, DESIGN, 1), (CLOSE, CONTEXT, 0), (OPEN, CONTEXT, 0),
        (SAVE_AS, DESIGN, 1), (DISCARD, CONTEXT, 0), (CHECKPOINT, 1, 0)],
    "library links": [
        (INSTANTIATE, 0, 0), (INSTANTIATE, 3, 0), mapping(0, 0, 4), (REINSTANTIATE, 0, 0),
        (REMOVE, 2, 2), (UNDO, 0, 0), (BREAK_LINK, 1, 0), (COPY, 2, 1), (PASTE, 0, 0), (CHECKPOINT, 0, 0)],
    "new context blocks": [
        (PLACE_CONTEXT, 0, 0), (PLACE_CONTEXT, 1, 0), (PLACE_CONTEXT, 2, 0), mapping(0, 3, 0),
        mapping(1, 4, 1), (CHECKPOINT, 0, 0), (DISCARD, DESIGN, 0), (CHECKPOINT, 1, 0)],
    "compilation": [mapping(0, 0, 0), (COMPILE, 0, 0), mapping(2, 1, 1), (COMPILE, 0, 1), (CHECKPOINT, 0, 0)],
}


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "session"
    folder.mkdir(parents=True, exist_ok=True)
    for steps in SESSIONS.values():
        data = bytes(b for step in steps for b in step)
        (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


if __name__ == "__main__":
    main()
