#pragma once

// How an edge check reads in a failed expectation: every count that can make
// a mesh fail to be a closed manifold.

#include <ostream>

#include "mesh/meshmeasures.h"

inline std::ostream& operator<<(std::ostream& out, const MeshEdgeCheck& edges)
{
    return out << edges.unpaired << " unpaired, " << edges.repeated << " repeated, " << edges.degenerate
               << " degenerate";
}
