/* Needs only that the binary data was made before it is built. */
int main(void) {
    return 0;
}
