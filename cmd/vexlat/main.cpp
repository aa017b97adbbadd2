#include <cstdio>

int main() {
  std::fputs("0.12.3\n", stdout);
  return 0;
}
