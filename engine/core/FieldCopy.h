// Copies the declared fields of one component onto a fresh one of the same type, remapping references
// that point into a copied tree to the matching objects of the copy.
#pragma once

#include <unordered_map>

#include "engine/core/Component.h"

namespace ff {

// Source object handle index -> its copy.
using CopyMap = std::unordered_map<uint32_t, GameObject*>;

void CopyFields(Component& source, Component& destination, const CopyMap& map);

}  // namespace ff
