// Placeholder until the element model lands.
