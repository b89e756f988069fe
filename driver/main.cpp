// Entry point: module start-up, then the start-up sequence.
int main() { return 0; }
