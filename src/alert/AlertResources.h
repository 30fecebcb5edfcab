#pragma once

namespace vantorel::AlertResources {

// Registers the alert's compiled-in resources (sound cues, artwork, symbols); safe to call often.
void load();

} // namespace vantorel::AlertResources
