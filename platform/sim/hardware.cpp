// Placeholder until the emulated hardware lands: see emulated_hardware.h.
