#include <iostream>
#include <strings.h>

#include "app/commandline.h"
#include "util/objectcounts.h"

int main(int argc, char** argv)
{
    // Only a run with -debug reports its object counts.
    bool debug = false;
    for (int i = 1; i < argc; ++i)
        debug = debug || strcasecmp(argv[i], "-debug") == 0;
    if (!debug)
        ObjectCounts::setCounting(false);
    return runFacetforge(argc, argv, std::cout, std::cerr);
}
