#include <iostream>

#include "app/commandline.h"

int main(int argc, char** argv)
{
    return runFacetforge(argc, argv, std::cout, std::cerr);
}
