/* The other file: prints the size, whether the array took the attribute's alignment, whether the first file saw
   the same bytes, and the bytes themselves in hex, as they lie in memory. */
#include <stdint.h>
#include <stdio.h>

#include "logo.h"

unsigned long logo_sum_a(void);

int main(void) {
    const unsigned char* bytes = (const unsigned char*)logo;
    unsigned long sum = 0;
    for (unsigned long i = 0; i < LOGO_SIZE; ++i) {
        sum += bytes[i];
    }
    printf("%d x %d, %d bytes%s%s\n", LOGO_WIDTH, LOGO_HEIGHT, LOGO_SIZE,
           (uintptr_t)logo % 4 == 0 ? ", aligned" : ", not aligned",
           sum == logo_sum_a() ? ", the same in both" : ", different");
    for (unsigned long i = 0; i < LOGO_SIZE; ++i) {
        printf("%02x", bytes[i]);
    }
    printf("\n");
    return 0;
}
