// PLACEHOLDER: to be replaced by its owner.
#include <cstdio>
int main(int argc, char** argv)
{
    if (argc == 4) {
        FILE* f = std::fopen(argv[3], "wb");
        if (f) std::fclose(f);
    }
    return 0;
}
