// Registers the generator components (city, hero form models, orbiting camera) with the type
// registry so scene files can name them. Call once at start-up, before loading scenes.
#pragma once

namespace tf {

void RegisterGeneratorTypes();

}  // namespace tf
