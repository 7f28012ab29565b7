#include <cstdio>

int main() {
    std::puts("fortfall");
    return 0;
}
